// Crashes with an access violation: the test prefix must end it with a failure code.
volatile int* volatile g_null = nullptr;

int main()
{
    *g_null = 1;
    return 0;
}

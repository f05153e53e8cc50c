/*
 * Swaps SEAM_MessageBoxA for a static recorder while the object lives; the recorder finds the
 * object through g_current, so one instance at a time can be active.
 */
#include "support/fake_msgbox.h"
#include "seams/seams.h"

namespace {
FakeMessageBoxes* g_current = nullptr;
}

FakeMessageBoxes::FakeMessageBoxes(int defaultAnswer) : defaultAnswer_(defaultAnswer), saved_(SEAM_MessageBoxA)
{
    g_current = this;
    SEAM_MessageBoxA = &FakeMessageBoxes::Show;
}

FakeMessageBoxes::~FakeMessageBoxes()
{
    SEAM_MessageBoxA = saved_;
    g_current = nullptr;
}

void FakeMessageBoxes::QueueAnswer(int answer)
{
    std::lock_guard<std::mutex> g(lock_);
    answers_.push_back(answer);
}

std::vector<BoxRecord> FakeMessageBoxes::Boxes()
{
    std::lock_guard<std::mutex> g(lock_);
    return boxes_;
}

size_t FakeMessageBoxes::Count()
{
    std::lock_guard<std::mutex> g(lock_);
    return boxes_.size();
}

int WINAPI FakeMessageBoxes::Show(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    FakeMessageBoxes* self = g_current;
    BoxRecord r{owner, text ? text : "", caption ? caption : "", type, GetCurrentThreadId()};
    int answer;
    {
        std::lock_guard<std::mutex> g(self->lock_);
        self->boxes_.push_back(r);
        if (!self->answers_.empty()) {
            answer = self->answers_.front();
            self->answers_.erase(self->answers_.begin());
        } else {
            answer = self->defaultAnswer_;
        }
    }
    // Called after the lock is released, so the callback may use QueueAnswer, Boxes or Count,
    // which take the same non-recursive mutex. The answer is already fixed; one queued here serves
    // a later box.
    if (self->onShow)
        self->onShow(r);
    return answer;
}

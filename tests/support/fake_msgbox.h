// Stands in for the person who answers message boxes: records every box shown through
// SEAM_MessageBoxA and answers from a queue (the default answer when the queue is empty).
#pragma once
#include <windows.h>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct BoxRecord {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
    DWORD threadId;
};

class FakeMessageBoxes {
public:
    explicit FakeMessageBoxes(int defaultAnswer = IDOK);
    ~FakeMessageBoxes();
    FakeMessageBoxes(const FakeMessageBoxes&) = delete;
    FakeMessageBoxes& operator=(const FakeMessageBoxes&) = delete;

    void QueueAnswer(int answer);
    std::vector<BoxRecord> Boxes();
    size_t Count();
    // Runs while a box is "up" (on the thread that shows it).
    std::function<void(const BoxRecord&)> onShow;

private:
    static int WINAPI Show(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
    int defaultAnswer_;
    std::mutex lock_;
    std::vector<int> answers_;
    std::vector<BoxRecord> boxes_;
    int(WINAPI* saved_)(HWND, LPCSTR, LPCSTR, UINT);
};

// windowtexts TITLE: prints the texts of the controls of each visible window titled TITLE, one a
// line in UTF-8, as Windows gives them to a screen reader: the message of a box, the labels of
// an installer's page and its buttons. Exits with 1 when there is no such window.
#include <string>
#include <windows.h>

namespace {

std::string utf8(const wchar_t *text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string converted(std::size_t(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
    return converted;
}

BOOL CALLBACK printText(HWND control, LPARAM)
{
    if (!IsWindowVisible(control))
        return TRUE;
    wchar_t text[1024];
    if (GetWindowTextW(control, text, 1024) > 0) {
        const std::string line = utf8(text) + "\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), DWORD(line.size()), &written,
                  nullptr);
    }
    return TRUE;
}

struct Search
{
    const wchar_t *title;
    bool found = false;
};

BOOL CALLBACK printControlsOfTitled(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<Search *>(parameter);
    wchar_t title[256];
    if (IsWindowVisible(window) && GetWindowTextW(window, title, 256) > 0
        && std::wstring(title) == search->title) {
        search->found = true;
        EnumChildWindows(window, printText, 0);
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 2)
        return 2;
    Search search{argv[1]};
    EnumWindows(printControlsOfTitled, reinterpret_cast<LPARAM>(&search));
    return search.found ? 0 : 1;
}

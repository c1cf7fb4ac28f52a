// startwithshowstate SHOW_COMMAND PROGRAM: starts the program with that show command, as a
// shortcut set to run normally (1), maximised (3) or minimised (7) starts it, waits for it and
// exits with its exit code; 2 when it cannot be started.
#include <cwchar>
#include <string>
#include <windows.h>

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 3)
        return 2;
    STARTUPINFOW startUp{};
    startUp.cb = sizeof startUp;
    startUp.dwFlags = STARTF_USESHOWWINDOW;
    startUp.wShowWindow = WORD(std::wcstol(argv[1], nullptr, 10));
    std::wstring commandLine = L"\"" + std::wstring(argv[2]) + L"\"";
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(argv[2], commandLine.data(), nullptr, nullptr, false, 0, nullptr, nullptr,
                        &startUp, &started))
        return 2;
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD exitCode = 2;
    GetExitCodeProcess(started.hProcess, &exitCode);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return int(exitCode);
}

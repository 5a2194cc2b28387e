// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Another program at the other end of Kestrix's files, for the Windows tests:
//   file_peer hold FILE READY STOP
//     opens FILE for reading and writing with no sharing at all, creates the
//     file READY, and holds FILE until the file STOP appears (at most 120 s);
//   file_peer pipe NAME OUTPUT READY
//     makes the named pipe NAME (\\.\pipe\...), creates the file READY, reads
//     what one writer sends until it closes its end (at most 120 s) and
//     writes it to the file OUTPUT.
// Exit status 0, 1 when a step fails, 2 for a wrong command line.

#include <windows.h>

#include <string>

namespace {

constexpr DWORD TimeLimit = 120000; // ms

bool Exists(const wchar_t* Name)
{
    return GetFileAttributesW(Name) != INVALID_FILE_ATTRIBUTES;
}

bool WriteFileWhole(const wchar_t* Name, const std::string& Bytes)
{
    const HANDLE File =
        CreateFileW(Name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE)
        return false;
    DWORD Written = 0;
    const BOOL Done =
        Bytes.empty() || WriteFile(File, Bytes.data(), DWORD(Bytes.size()), &Written, nullptr);
    return CloseHandle(File) && Done && Written == Bytes.size();
}

int Hold(const wchar_t* Name, const wchar_t* Ready, const wchar_t* Stop)
{
    const HANDLE File = CreateFileW(Name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE || !WriteFileWhole(Ready, std::string()))
        return 1;
    for (DWORD Waited = 0; !Exists(Stop) && Waited < TimeLimit; Waited += 20)
        Sleep(20);
    CloseHandle(File);
    return 0;
}

int ReadPipe(const wchar_t* Name, const wchar_t* Output, const wchar_t* Ready)
{
    const HANDLE Pipe =
        CreateNamedPipeW(Name, PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                         PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 0, 65536, 0, nullptr);
    if (Pipe == INVALID_HANDLE_VALUE || !WriteFileWhole(Ready, std::string()))
        return 1;
    // Waits for the writer with a time limit, so that a test that never
    // writes does not leave this program behind.
    OVERLAPPED Wait{};
    Wait.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ConnectNamedPipe(Pipe, &Wait)) {
        const DWORD Error = GetLastError();
        if (Error == ERROR_IO_PENDING) {
            if (WaitForSingleObject(Wait.hEvent, TimeLimit) != WAIT_OBJECT_0)
                return 1;
        } else if (Error != ERROR_PIPE_CONNECTED) {
            return 1;
        }
    }
    std::string Received;
    for (;;) {
        char Buffer[4096];
        DWORD Got = 0;
        ResetEvent(Wait.hEvent);
        BOOL Read = ReadFile(Pipe, Buffer, sizeof Buffer, &Got, &Wait);
        if (!Read && GetLastError() == ERROR_IO_PENDING) {
            if (WaitForSingleObject(Wait.hEvent, TimeLimit) != WAIT_OBJECT_0)
                return 1;
            Read = GetOverlappedResult(Pipe, &Wait, &Got, FALSE);
        }
        if (!Read)
            break; // ERROR_BROKEN_PIPE: the writer has closed its end
        Received.append(Buffer, Got);
    }
    CloseHandle(Pipe);
    return WriteFileWhole(Output, Received) ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring Command = argc > 1 ? argv[1] : L"";
    if (Command == L"hold" && argc == 5)
        return Hold(argv[2], argv[3], argv[4]);
    if (Command == L"pipe" && argc == 5)
        return ReadPipe(argv[2], argv[3], argv[4]);
    return 2;
}

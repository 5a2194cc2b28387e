// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowsystem/WaylandClipboardOwner.h"

#include "platform/Deadline.h"

#include "common/ClipboardHints.h"
#include "windowsystem/ClipboardText.h"

#include <wayland-client.h>
#include <wlr-data-control-unstable-v1-client-protocol.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// A reader that has taken nothing for this long has stopped reading.
constexpr std::chrono::seconds ReaderIdleTime{30};
// How long the compositor may take to answer a request once we serve.
constexpr std::chrono::milliseconds RequestTime{10000};

constexpr std::string_view Utf8TextTypes[] = {"text/plain;charset=utf-8", "text/plain",
                                              "UTF8_STRING"};
// Valid only for ASCII text.
constexpr std::string_view AsciiTextTypes[] = {"STRING", "TEXT"};

bool Contains(const auto& Types, std::string_view Type)
{
    for (const std::string_view Each : Types)
        if (Each == Type)
            return true;
    return false;
}

// One program reading the clipboard: the rest of what it asked for, written
// to its pipe as fast as it reads.
struct TReader
{
    int Fd;
    const char* Data;
    std::size_t Left;
    TDeadline IdleUntil;
};

enum class TWritten
{
    More, // the pipe is full for now
    Done, // everything is written
    Gone, // the reader has closed its end
};

TWritten WriteWhatFits(TReader& Reader)
{
    bool Took = false;
    TWritten Result = TWritten::More;
    while (Reader.Left > 0) {
        const ssize_t Written = write(Reader.Fd, Reader.Data, Reader.Left);
        if (Written > 0) {
            Reader.Data += Written;
            Reader.Left -= static_cast<std::size_t>(Written);
            Took = true;
        } else if (Written < 0 && errno == EINTR) {
            continue;
        } else {
            if (Written < 0 && errno != EAGAIN)
                Result = TWritten::Gone;
            break;
        }
    }
    if (Took)
        Reader.IdleUntil = TDeadline::In(ReaderIdleTime);
    return Reader.Left == 0 ? TWritten::Done : Result;
}

void OnSyncDone(void* Data, wl_callback*, uint32_t)
{
    *static_cast<bool*>(Data) = true;
}
constexpr wl_callback_listener SyncListener = {OnSyncDone};

// The requests sent so far written to the compositor, and every event it
// sends read and dispatched, until Done is true or the deadline has passed.
// False when the deadline passed or the connection failed.
bool DispatchUntil(wl_display* Display, const bool& Done, const TDeadline& Deadline)
{
    const int Fd = wl_display_get_fd(Display);
    while (!Done) {
        if (wl_display_prepare_read(Display) != 0) {
            if (wl_display_dispatch_pending(Display) < 0)
                return false;
            continue;
        }
        int Flushed;
        while ((Flushed = wl_display_flush(Display)) < 0 && errno == EAGAIN &&
               WaitForDescriptor(Fd, POLLOUT, Deadline) == TDescriptorWait::Ready) {
        }
        if (Flushed < 0 || WaitForDescriptor(Fd, POLLIN, Deadline) == TDescriptorWait::TimedOut) {
            wl_display_cancel_read(Display);
            return false;
        }
        if (wl_display_read_events(Display) < 0 || wl_display_dispatch_pending(Display) < 0)
            return false;
    }
    return true;
}

// wl_display_roundtrip with a deadline: a compositor that has stopped (a
// suspended session, a hung process) must not hold the server for ever.
bool RoundTripBefore(wl_display* Display, const TDeadline& Deadline)
{
    bool Done = false;
    wl_callback* Callback = wl_display_sync(Display);
    wl_callback_add_listener(Callback, &SyncListener, &Done);
    const bool Answered = DispatchUntil(Display, Done, Deadline);
    wl_callback_destroy(Callback);
    return Answered;
}

} // namespace

struct TWaylandClipboardOwner::TState
{
    explicit TState(const TClipboardText& ServedText) : Text(ServedText) {}

    ~TState()
    {
        for (const TReader& Reader : Readers)
            close(Reader.Fd);
        if (Selection != nullptr)
            zwlr_data_control_offer_v1_destroy(Selection);
        if (Source != nullptr)
            zwlr_data_control_source_v1_destroy(Source);
        if (Device != nullptr)
            zwlr_data_control_device_v1_destroy(Device);
        if (Manager != nullptr)
            zwlr_data_control_manager_v1_destroy(Manager);
        if (Seat != nullptr)
            wl_seat_destroy(Seat);
        if (Registry != nullptr)
            wl_registry_destroy(Registry);
        if (Display != nullptr)
            wl_display_disconnect(Display);
    }

    const TClipboardText& Text;
    wl_display* Display = nullptr;
    wl_registry* Registry = nullptr;
    wl_seat* Seat = nullptr;
    zwlr_data_control_manager_v1* Manager = nullptr;
    zwlr_data_control_device_v1* Device = nullptr;
    zwlr_data_control_source_v1* Source = nullptr;
    // The selection the compositor last announced; ours to destroy.
    zwlr_data_control_offer_v1* Selection = nullptr;
    bool Lost = false;
    std::vector<TReader> Readers;

    void AddReader(int Fd, const char* Data, std::size_t Size)
    {
        fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) | O_NONBLOCK);
        Readers.push_back({Fd, Data, Size, TDeadline::In(ReaderIdleTime)});
    }

    // Writes to every reader whose pipe has room (Polled holds the display
    // and then the readers as they were when polled; those that came since
    // are tried at once), and drops those that are served, gone or idle for
    // too long.
    void ServeReaders(const std::vector<pollfd>& Polled)
    {
        std::size_t Kept = 0;
        for (std::size_t I = 0; I < Readers.size(); ++I) {
            TReader& Reader = Readers[I];
            TWritten Written = TWritten::More;
            if (I + 1 >= Polled.size() || Polled[I + 1].revents != 0)
                Written = WriteWhatFits(Reader);
            if (Written != TWritten::More || Reader.IdleUntil.Passed()) {
                close(Reader.Fd);
                continue;
            }
            Readers[Kept++] = Reader;
        }
        Readers.erase(Readers.begin() + std::ptrdiff_t(Kept), Readers.end());
    }

    static void OnGlobal(void* Data, wl_registry* Registry, uint32_t Name, const char* Interface,
                         uint32_t)
    {
        auto& S = *static_cast<TState*>(Data);
        const std::string_view Kind(Interface);
        // The first seat: a desktop has one. Version 1 of each is all we use.
        if (Kind == wl_seat_interface.name && S.Seat == nullptr)
            S.Seat = static_cast<wl_seat*>(wl_registry_bind(Registry, Name, &wl_seat_interface, 1));
        else if (Kind == zwlr_data_control_manager_v1_interface.name && S.Manager == nullptr)
            S.Manager = static_cast<zwlr_data_control_manager_v1*>(
                wl_registry_bind(Registry, Name, &zwlr_data_control_manager_v1_interface, 1));
    }
    static void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

    static void OnDataOffer(void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {}
    static void OnSelection(void* Data, zwlr_data_control_device_v1*,
                            zwlr_data_control_offer_v1* Offer)
    {
        auto& S = *static_cast<TState*>(Data);
        if (S.Selection != nullptr && S.Selection != Offer)
            zwlr_data_control_offer_v1_destroy(S.Selection);
        S.Selection = Offer;
    }
    static void OnFinished(void* Data, zwlr_data_control_device_v1*)
    {
        static_cast<TState*>(Data)->Lost = true;
    }
    static void OnPrimarySelection(void*, zwlr_data_control_device_v1*,
                                   zwlr_data_control_offer_v1* Offer)
    {
        if (Offer != nullptr)
            zwlr_data_control_offer_v1_destroy(Offer);
    }

    static void OnSend(void* Data, zwlr_data_control_source_v1*, const char* MimeType, int32_t Fd)
    {
        auto& S = *static_cast<TState*>(Data);
        const std::string_view Type(MimeType);
        if (Contains(Utf8TextTypes, Type) || (S.Text.IsAscii() && Contains(AsciiTextTypes, Type))) {
            S.AddReader(Fd, S.Text.Data(), S.Text.Size());
            return;
        }
        for (const TClipboardHint& Hint : SecretClipboardHints) {
            if (Hint.Type == Type) {
                S.AddReader(Fd, Hint.Value.data(), Hint.Value.size());
                return;
            }
        }
        close(Fd);
    }
    // Another program has set the clipboard, or cleared it.
    static void OnCancelled(void* Data, zwlr_data_control_source_v1*)
    {
        static_cast<TState*>(Data)->Lost = true;
    }

    static constexpr wl_registry_listener RegistryListener = {OnGlobal, OnGlobalRemove};
    static constexpr zwlr_data_control_device_v1_listener DeviceListener = {
        OnDataOffer, OnSelection, OnFinished, OnPrimarySelection};
    static constexpr zwlr_data_control_source_v1_listener SourceListener = {OnSend, OnCancelled};
};

TWaylandClipboardOwner::TWaylandClipboardOwner(const TClipboardText& Text)
    : FState(std::make_unique<TState>(Text))
{
}

TWaylandClipboardOwner::~TWaylandClipboardOwner() = default;

TWaylandClipboardOwner::TConnection
TWaylandClipboardOwner::Connect(std::chrono::milliseconds AnswerTime)
{
    TState& S = *FState;
    const char* Name = std::getenv("WAYLAND_DISPLAY");
    if (Name == nullptr || *Name == '\0')
        return TConnection::NoCompositor;
    // A socket handed down by a compositor was meant for the program it
    // started, and this process no longer holds it.
    unsetenv("WAYLAND_SOCKET");
    const TDeadline Deadline = TDeadline::In(AnswerTime);
    S.Display = wl_display_connect(nullptr);
    if (S.Display == nullptr)
        return TConnection::NoCompositor;
    S.Registry = wl_display_get_registry(S.Display);
    wl_registry_add_listener(S.Registry, &TState::RegistryListener, &S);
    if (!RoundTripBefore(S.Display, Deadline))
        return TConnection::NoCompositor;
    if (S.Manager == nullptr || S.Seat == nullptr)
        return TConnection::NoDataControl;
    S.Device = zwlr_data_control_manager_v1_get_data_device(S.Manager, S.Seat);
    zwlr_data_control_device_v1_add_listener(S.Device, &TState::DeviceListener, &S);
    return TConnection::Ready;
}

bool TWaylandClipboardOwner::Take()
{
    TState& S = *FState;
    S.Source = zwlr_data_control_manager_v1_create_data_source(S.Manager);
    zwlr_data_control_source_v1_add_listener(S.Source, &TState::SourceListener, &S);
    const auto Offer = [&](std::string_view Type) {
        zwlr_data_control_source_v1_offer(S.Source, std::string(Type).c_str());
    };
    for (const std::string_view Type : Utf8TextTypes)
        Offer(Type);
    if (S.Text.IsAscii())
        for (const std::string_view Type : AsciiTextTypes)
            Offer(Type);
    for (const TClipboardHint& Hint : SecretClipboardHints)
        Offer(Hint.Type);
    zwlr_data_control_device_v1_set_selection(S.Device, S.Source);
    // The compositor handles requests in order: once it has answered the
    // round trip, the selection is ours unless it has already cancelled it.
    return RoundTripBefore(S.Display, TDeadline::In(RequestTime)) && !S.Lost;
}

void TWaylandClipboardOwner::Serve(int ClearAfterSeconds)
{
    TState& S = *FState;
    bool Clearing = ClearAfterSeconds > 0;
    const TDeadline ClearAt = TDeadline::In(std::chrono::seconds(std::max(ClearAfterSeconds, 0)));
    const int DisplayFd = wl_display_get_fd(S.Display);
    std::vector<pollfd> Polled;
    bool Connected = true;
    // Once the clipboard has gone to another program, the readers that
    // asked before are still served; no new one comes.
    while ((Connected && !S.Lost) || !S.Readers.empty()) {
        if (Clearing && ClearAt.Passed() && Connected && !S.Lost) {
            // Still ours: nothing holds the passwords any more.
            zwlr_data_control_device_v1_set_selection(S.Device, nullptr);
            Clearing = false;
            Connected = RoundTripBefore(S.Display, TDeadline::In(RequestTime));
            S.Lost = true;
            continue;
        }
        bool Reading = false;
        if (Connected) {
            while (wl_display_prepare_read(S.Display) != 0) {
                if (wl_display_dispatch_pending(S.Display) < 0) {
                    Connected = false;
                    break;
                }
            }
            if (!Connected)
                continue;
            Reading = true;
            if (wl_display_flush(S.Display) < 0 && errno != EAGAIN) {
                wl_display_cancel_read(S.Display);
                Connected = false;
                continue;
            }
        }
        // After the events that came before: readers that asked meanwhile
        // are polled too.
        Polled.assign(1, pollfd{Connected ? DisplayFd : -1, POLLIN, 0});
        for (const TReader& Reader : S.Readers)
            Polled.push_back(pollfd{Reader.Fd, POLLOUT, 0});
        // The next moment something is due: a reader's idle time, the clearing.
        TDeadline Next = TDeadline::In(ReaderIdleTime);
        for (const TReader& Reader : S.Readers)
            Next = std::min(Next, Reader.IdleUntil,
                            [](const TDeadline& A, const TDeadline& B) { return A.At() < B.At(); });
        if (Clearing && ClearAt.At() < Next.At())
            Next = ClearAt;
        const int Ready = poll(Polled.data(), nfds_t(Polled.size()), Next.MillisecondsLeft());
        if (Reading) {
            if (Ready > 0 && Polled[0].revents != 0) {
                if (wl_display_read_events(S.Display) < 0 ||
                    wl_display_dispatch_pending(S.Display) < 0)
                    Connected = false;
            } else {
                wl_display_cancel_read(S.Display);
            }
        }
        S.ServeReaders(Polled);
    }
}

// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowsystem/WaylandClipboardOwner.h"

#include "platform/Deadline.h"

#include "common/ClipboardHints.h"
#include "windowsystem/ClipboardText.h"

#include <wayland-client.h>
#include <wlr-data-control-unstable-v1-client-protocol.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// A reader that stops reading must not keep the server from noticing that
// another program has taken the clipboard.
constexpr std::chrono::milliseconds WriteTimeOut{5000};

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

// Writes the data to the reader's pipe, then closes it.
void SendAndClose(int Fd, const char* Data, std::size_t Size)
{
    fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) | O_NONBLOCK);
    const TDeadline Deadline = TDeadline::In(WriteTimeOut);
    while (Size > 0) {
        const ssize_t Written = write(Fd, Data, Size);
        if (Written > 0) {
            Data += Written;
            Size -= static_cast<std::size_t>(Written);
            continue;
        }
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written < 0 && errno != EAGAIN)
            break; // the reader has gone
        if (WaitForDescriptor(Fd, POLLOUT, Deadline) == TDescriptorWait::TimedOut)
            break;
    }
    close(Fd);
}

} // namespace

struct TWaylandClipboardOwner::TState
{
    explicit TState(const TClipboardText& ServedText) : Text(ServedText) {}

    ~TState()
    {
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
        const auto& S = *static_cast<TState*>(Data);
        const std::string_view Type(MimeType);
        if (Contains(Utf8TextTypes, Type) || (S.Text.IsAscii() && Contains(AsciiTextTypes, Type))) {
            SendAndClose(Fd, S.Text.Data(), S.Text.Size());
            return;
        }
        for (const TClipboardHint& Hint : SecretClipboardHints) {
            if (Hint.Type == Type) {
                SendAndClose(Fd, Hint.Value.data(), Hint.Value.size());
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

TWaylandClipboardOwner::TConnection TWaylandClipboardOwner::Connect()
{
    TState& S = *FState;
    const char* Name = std::getenv("WAYLAND_DISPLAY");
    if (Name == nullptr || *Name == '\0')
        return TConnection::NoCompositor;
    // A socket handed down by a compositor was meant for the program it
    // started, and this process no longer holds it.
    unsetenv("WAYLAND_SOCKET");
    S.Display = wl_display_connect(nullptr);
    if (S.Display == nullptr)
        return TConnection::NoCompositor;
    S.Registry = wl_display_get_registry(S.Display);
    wl_registry_add_listener(S.Registry, &TState::RegistryListener, &S);
    if (wl_display_roundtrip(S.Display) < 0)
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
    return wl_display_roundtrip(S.Display) >= 0 && !S.Lost;
}

void TWaylandClipboardOwner::Serve()
{
    TState& S = *FState;
    while (!S.Lost && wl_display_dispatch(S.Display) >= 0) {
    }
}

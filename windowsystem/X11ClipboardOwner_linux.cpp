// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowsystem/X11ClipboardOwner.h"

#include "common/ClipboardHints.h"
#include "windowsystem/ClipboardText.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

namespace {

template <class T> struct TFree
{
    void operator()(T* Pointer) const { std::free(Pointer); }
};
template <class T> using TXcbPointer = std::unique_ptr<T, TFree<T>>;
using TEvent = TXcbPointer<xcb_generic_event_t>;

enum TAtomName
{
    AtomClipboard,
    AtomTargets,
    AtomTimestamp,
    AtomUtf8String,
    AtomText,
    AtomTextPlain,
    AtomTextPlainUtf8,
    AtomIncr,
    // Our own window's properties: one for asking the display's time, one
    // that overwrites what libxcb has buffered (see Scrub).
    AtomTimeProperty,
    AtomScrubProperty,
    AtomFirstHint,
    AtomCount = AtomFirstHint + std::size(SecretClipboardHints),
};

const char* const FixedAtomNames[AtomFirstHint] = {
    "CLIPBOARD",
    "TARGETS",
    "TIMESTAMP",
    "UTF8_STRING",
    "TEXT",
    "text/plain",
    "text/plain;charset=utf-8",
    "INCR",
    "_KESTRIX_TIME",
    "_KESTRIX_SCRUB",
};

// libxcb copies a request that fits into its output buffer (16 KiB) and sends
// larger ones straight from the caller's memory. What it copied stays in that
// buffer until later requests overwrite it, so a copy of the text is
// overwritten with zeros right after it is sent.
constexpr std::size_t ScrubLimit = 65536;
const char Zeros[ScrubLimit] = {};

// An INCR transfer under way: the requestor deletes the property to ask for
// the next piece.
struct TTransfer
{
    xcb_window_t Requestor;
    xcb_atom_t Property;
    xcb_atom_t Type;
    const char* Data;
    std::size_t Size;
    std::size_t Offset;
};

// Far more than readers ever run at once; a reader that went away mid-way
// leaves its transfer behind, and the oldest is dropped.
constexpr std::size_t MaxTransfers = 64;

} // namespace

struct TX11ClipboardOwner::TState
{
    explicit TState(const TClipboardText& ServedText) : Text(ServedText) {}

    ~TState()
    {
        if (Connection != nullptr)
            xcb_disconnect(Connection);
    }

    const TClipboardText& Text;
    xcb_connection_t* Connection = nullptr;
    xcb_window_t Root = XCB_NONE;
    xcb_window_t Window = XCB_NONE;
    std::array<xcb_atom_t, AtomCount> Atoms = {};
    xcb_timestamp_t Time = XCB_CURRENT_TIME;
    std::size_t Chunk = 0;
    bool Owned = false;
    std::deque<TEvent> Pending; // events read while taking the clipboard
    std::vector<TTransfer> Transfers;

    bool InternAtoms()
    {
        std::array<xcb_intern_atom_cookie_t, AtomCount> Cookies;
        for (std::size_t I = 0; I < AtomCount; ++I) {
            const std::string_view Name = I < AtomFirstHint
                                              ? std::string_view(FixedAtomNames[I])
                                              : SecretClipboardHints[I - AtomFirstHint].Type;
            Cookies[I] = xcb_intern_atom(Connection, 0, uint16_t(Name.size()), Name.data());
        }
        bool Ok = true;
        for (std::size_t I = 0; I < AtomCount; ++I) {
            const TXcbPointer<xcb_intern_atom_reply_t> Reply(
                xcb_intern_atom_reply(Connection, Cookies[I], nullptr));
            Ok = Ok && Reply != nullptr;
            Atoms[I] = Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        }
        return Ok;
    }

    std::vector<xcb_atom_t> Targets() const
    {
        std::vector<xcb_atom_t> List = {Atoms[AtomTargets], Atoms[AtomTimestamp],
                                        Atoms[AtomUtf8String], Atoms[AtomTextPlainUtf8],
                                        Atoms[AtomTextPlain]};
        if (Text.IsAscii()) {
            List.push_back(XCB_ATOM_STRING);
            List.push_back(Atoms[AtomText]);
        }
        for (std::size_t I = AtomFirstHint; I < AtomCount; ++I)
            List.push_back(Atoms[I]);
        return List;
    }

    // What the text targets carry, and under which type.
    bool IsTextTarget(xcb_atom_t Target) const
    {
        return Target == Atoms[AtomUtf8String] || Target == Atoms[AtomTextPlainUtf8] ||
               Target == Atoms[AtomTextPlain] ||
               (Text.IsAscii() && (Target == XCB_ATOM_STRING || Target == Atoms[AtomText]));
    }

    void Flush() { xcb_flush(Connection); }

    // The display's time now, into Time. The ICCCM wants the time of the
    // event that caused the taking, not CurrentTime: a change of a property
    // of our own yields one.
    bool AskTime()
    {
        xcb_change_property(Connection, XCB_PROP_MODE_APPEND, Window, Atoms[AtomTimeProperty],
                            XCB_ATOM_STRING, 8, 0, nullptr);
        Flush();
        for (;;) {
            TEvent Event(xcb_wait_for_event(Connection));
            if (Event == nullptr)
                return false;
            const auto& Change = *reinterpret_cast<const xcb_property_notify_event_t*>(Event.get());
            if ((Event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY && Change.window == Window &&
                Change.atom == Atoms[AtomTimeProperty]) {
                Time = Change.time;
                return true;
            }
            Pending.push_back(std::move(Event));
        }
    }

    // Overwrites the copy of Size bytes that the last request left in
    // libxcb's buffer. The buffer was empty before that request, so the zeros
    // of a request of the same shape land on it.
    void Scrub(std::size_t Size)
    {
        if (Size == 0 || Size > ScrubLimit)
            return;
        xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Window, Atoms[AtomScrubProperty],
                            XCB_ATOM_STRING, 8, uint32_t(Size), Zeros);
        Flush();
    }

    void WriteProperty(xcb_window_t Requestor, xcb_atom_t Property, xcb_atom_t Type,
                       const char* Data, std::size_t Size)
    {
        Flush();
        xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Requestor, Property, Type, 8,
                            uint32_t(Size), Data);
        Flush();
        Scrub(Size);
    }

    // Puts Data into the requestor's property, or starts an INCR transfer.
    void SendData(xcb_window_t Requestor, xcb_atom_t Property, xcb_atom_t Type, const char* Data,
                  std::size_t Size)
    {
        if (Size <= Chunk) {
            WriteProperty(Requestor, Property, Type, Data, Size);
            return;
        }
        const uint32_t Mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(Connection, Requestor, XCB_CW_EVENT_MASK, &Mask);
        const uint32_t Total = uint32_t(std::min<std::size_t>(Size, UINT32_MAX));
        xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Requestor, Property, Atoms[AtomIncr],
                            32, 1, &Total);
        if (Transfers.size() >= MaxTransfers)
            Transfers.erase(Transfers.begin());
        Transfers.push_back({Requestor, Property, Type, Data, Size, 0});
    }

    bool Convert(xcb_window_t Requestor, xcb_atom_t Target, xcb_atom_t Property)
    {
        if (Target == Atoms[AtomTargets]) {
            const std::vector<xcb_atom_t> List = Targets();
            xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Requestor, Property,
                                XCB_ATOM_ATOM, 32, uint32_t(List.size()), List.data());
            return true;
        }
        if (Target == Atoms[AtomTimestamp]) {
            xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Requestor, Property,
                                XCB_ATOM_INTEGER, 32, 1, &Time);
            return true;
        }
        if (IsTextTarget(Target)) {
            const xcb_atom_t Type =
                Target == Atoms[AtomText] ? xcb_atom_t(XCB_ATOM_STRING) : Target;
            SendData(Requestor, Property, Type, Text.Data(), Text.Size());
            return true;
        }
        for (std::size_t I = AtomFirstHint; I < AtomCount; ++I) {
            if (Target == Atoms[I]) {
                const TClipboardHint& Hint = SecretClipboardHints[I - AtomFirstHint];
                SendData(Requestor, Property, Target, Hint.Value.data(), Hint.Value.size());
                return true;
            }
        }
        return false;
    }

    void OnSelectionRequest(const xcb_selection_request_event_t& Request)
    {
        // A requestor of the old kind names no property: the target serves.
        const xcb_atom_t Property =
            Request.property == XCB_NONE ? Request.target : Request.property;
        const bool Granted = Owned && Request.selection == Atoms[AtomClipboard] &&
                             (Request.time == XCB_CURRENT_TIME || Request.time >= Time) &&
                             Convert(Request.requestor, Request.target, Property);
        xcb_selection_notify_event_t Notify = {};
        Notify.response_type = XCB_SELECTION_NOTIFY;
        Notify.time = Request.time;
        Notify.requestor = Request.requestor;
        Notify.selection = Request.selection;
        Notify.target = Request.target;
        Notify.property = Granted ? Property : xcb_atom_t(XCB_NONE);
        xcb_send_event(Connection, 0, Request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&Notify));
        Flush();
    }

    // The requestor has taken a piece of an INCR transfer: the next one, and
    // after the last a piece of nothing.
    void OnPropertyDeleted(xcb_window_t Requestor, xcb_atom_t Property)
    {
        const auto Found =
            std::find_if(Transfers.begin(), Transfers.end(), [&](const TTransfer& T) {
                return T.Requestor == Requestor && T.Property == Property;
            });
        if (Found == Transfers.end())
            return;
        const std::size_t Piece = std::min(Chunk, Found->Size - Found->Offset);
        WriteProperty(Requestor, Property, Found->Type, Found->Data + Found->Offset, Piece);
        Found->Offset += Piece;
        if (Piece == 0) {
            const uint32_t NoEvents = 0;
            xcb_change_window_attributes(Connection, Requestor, XCB_CW_EVENT_MASK, &NoEvents);
            Flush();
            Transfers.erase(Found);
        }
    }

    // Handles one event; false once the clipboard is no longer ours.
    bool Handle(const xcb_generic_event_t& Event)
    {
        switch (Event.response_type & 0x7F) {
        case XCB_SELECTION_REQUEST:
            OnSelectionRequest(reinterpret_cast<const xcb_selection_request_event_t&>(Event));
            break;
        case XCB_SELECTION_CLEAR:
            // Another program owns the clipboard now, or it was cleared.
            if (reinterpret_cast<const xcb_selection_clear_event_t&>(Event).selection ==
                Atoms[AtomClipboard])
                Owned = false;
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto& Change = reinterpret_cast<const xcb_property_notify_event_t&>(Event);
            if (Change.state == XCB_PROPERTY_DELETE)
                OnPropertyDeleted(Change.window, Change.atom);
            break;
        }
        default:
            break; // errors of requests to windows that have gone, and the like
        }
        return Owned;
    }
};

TX11ClipboardOwner::TX11ClipboardOwner(const TClipboardText& Text)
    : FState(std::make_unique<TState>(Text))
{
}

TX11ClipboardOwner::~TX11ClipboardOwner() = default;

bool TX11ClipboardOwner::Connect()
{
    TState& S = *FState;
    int ScreenNumber = 0;
    S.Connection = xcb_connect(nullptr, &ScreenNumber);
    if (xcb_connection_has_error(S.Connection)) {
        xcb_disconnect(S.Connection);
        S.Connection = nullptr;
        return false;
    }
    xcb_screen_iterator_t Screen = xcb_setup_roots_iterator(xcb_get_setup(S.Connection));
    for (int I = 0; I < ScreenNumber && Screen.rem > 0; ++I)
        xcb_screen_next(&Screen);
    if (Screen.rem == 0 || !S.InternAtoms())
        return false;
    S.Root = Screen.data->root;
    // Pieces well within one request, as the toolkits send them.
    const std::size_t MaxRequest = std::size_t(xcb_get_maximum_request_length(S.Connection)) * 4;
    S.Chunk = std::min<std::size_t>(MaxRequest, 262144) - 100;

    S.Window = xcb_generate_id(S.Connection);
    const uint32_t Mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(S.Connection, XCB_COPY_FROM_PARENT, S.Window, S.Root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &Mask);
    S.Flush();
    return xcb_connection_has_error(S.Connection) == 0;
}

bool TX11ClipboardOwner::Take()
{
    TState& S = *FState;
    // A program that took the clipboard between our asking the time and our
    // taking makes the display ignore us (our time is older); the next time
    // we ask is later than theirs. Each failed try means another program has
    // just won, so a few tries settle any crowd.
    for (int Try = 0; Try < 10; ++Try) {
        if (!S.AskTime())
            return false;
        xcb_set_selection_owner(S.Connection, S.Window, S.Atoms[AtomClipboard], S.Time);
        const TXcbPointer<xcb_get_selection_owner_reply_t> Owner(xcb_get_selection_owner_reply(
            S.Connection, xcb_get_selection_owner(S.Connection, S.Atoms[AtomClipboard]), nullptr));
        if (Owner == nullptr)
            return false;
        S.Owned = Owner->owner == S.Window;
        if (S.Owned)
            return true;
        // Another program may have taken the clipboard right after us: the
        // display then told us that we lost it, before it answered the
        // question.
        bool WasOurs = false;
        while (TEvent Event{xcb_poll_for_queued_event(S.Connection)}) {
            if ((Event->response_type & 0x7F) == XCB_SELECTION_CLEAR &&
                reinterpret_cast<const xcb_selection_clear_event_t*>(Event.get())->selection ==
                    S.Atoms[AtomClipboard])
                WasOurs = true;
            S.Pending.push_back(std::move(Event));
        }
        if (WasOurs)
            return true;
    }
    return false;
}

void TX11ClipboardOwner::Serve()
{
    TState& S = *FState;
    // What came while the clipboard was being taken, then everything else.
    while (S.Owned && !S.Pending.empty()) {
        const TEvent Event = std::move(S.Pending.front());
        S.Pending.pop_front();
        S.Handle(*Event);
    }
    while (S.Owned) {
        const TEvent Event(xcb_wait_for_event(S.Connection));
        if (Event == nullptr)
            return; // the display has gone
        S.Handle(*Event);
    }
}

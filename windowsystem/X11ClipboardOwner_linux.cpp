// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowsystem/X11ClipboardOwner.h"

#include "common/ClipboardHints.h"
#include "platform/Deadline.h"
#include "windowsystem/ClipboardText.h"
#include "windowsystem/XConnectionSetUp.h"
#include "windowsystem/XDisplaySocket.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <optional>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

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
    AtomMultiple,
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
    "CLIPBOARD",   "TARGETS",       "TIMESTAMP",      "MULTIPLE",
    "UTF8_STRING", "TEXT",          "text/plain",     "text/plain;charset=utf-8",
    "INCR",        "_KESTRIX_TIME", "_KESTRIX_SCRUB",
};

// libxcb copies a request that fits into its output buffer (16 KiB) and sends
// larger ones straight from the caller's memory. What it copied stays in that
// buffer until later requests overwrite it, so a copy of the text is
// overwritten with zeros right after it is sent.
constexpr std::size_t ScrubLimit = 65536;
const char Zeros[ScrubLimit] = {};

// A local server answers at once, a forwarded one within a round trip; a
// display that does not answer in this time counts as none, as it does for
// the display check.
constexpr std::chrono::milliseconds AnswerTime{3000};
// A reader that has taken no piece of its transfer for this long has gone.
constexpr std::chrono::seconds IdleTime{30};
// How often the transfers are looked over for idle readers.
constexpr std::chrono::seconds SweepInterval{1};
// The longest MULTIPLE list that is read, in atoms: far beyond any reader's.
constexpr uint32_t MaxMultipleAtoms = 1 << 20;

// An INCR transfer under way: the requestor deletes the property to ask for
// the next piece, and after the last one gets a piece of nothing.
struct TTransfer
{
    xcb_atom_t Type;
    const char* Data;
    std::size_t Size;
    std::size_t Offset; // what the requestor has been given so far
    TClock::time_point LastTaken;
};

// A transfer belongs to one requestor window and one of its properties.
using TTransferKey = std::pair<xcb_window_t, xcb_atom_t>;

// The mask we select on a requestor's window while it has transfers: its
// deletions, and its destruction.
constexpr uint32_t RequestorEvents =
    XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// libxcb waits for the server's answer to its connection set-up without a
// time limit. So before it connects, a connection of our own sends the same
// set-up (without credentials) and waits for the answer, an acceptance or a
// refusal alike, within AnswerTime. The connection is kept open until
// libxcb's is made: a server whose last client leaves resets, and one made
// during the reset could fail. Not open (-1) when the display does not answer.
int AnsweringDisplay()
{
    const char* Name = std::getenv("DISPLAY");
    if (Name == nullptr || *Name == '\0')
        return -1;
    const std::optional<TXDisplayName> Display = ParseXDisplayName(Name);
    if (!Display)
        return -1;
    const TDeadline Deadline = TDeadline::In(AnswerTime);
    const int Fd = ConnectToXDisplay(*Display, Deadline);
    if (Fd < 0)
        return -1;
    // The set-up without credentials: any answer will do.
    const std::string SetUp = XSetUpRequest({}, {});
    if (send(Fd, SetUp.data(), SetUp.size(), MSG_NOSIGNAL) != ssize_t(SetUp.size()) ||
        WaitForDescriptor(Fd, POLLIN, Deadline) != TDescriptorWait::Ready) {
        close(Fd);
        return -1;
    }
    return Fd;
}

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
    std::map<TTransferKey, TTransfer> Transfers;
    TClock::time_point NextSweep;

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
        std::vector<xcb_atom_t> List = {Atoms[AtomTargets],       Atoms[AtomTimestamp],
                                        Atoms[AtomMultiple],      Atoms[AtomUtf8String],
                                        Atoms[AtomTextPlainUtf8], Atoms[AtomTextPlain]};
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

    // Waits until the display has carried out every request sent so far. A
    // display may drop what a client sent just before it went, so the
    // serving ends with this: the last piece and the giving up are done.
    void Sync()
    {
        std::free(xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr));
    }

    void SelectRequestorEvents(xcb_window_t Requestor, uint32_t Mask)
    {
        xcb_change_window_attributes(Connection, Requestor, XCB_CW_EVENT_MASK, &Mask);
    }

    // Whether the requestor's window has a transfer under way.
    bool HasTransfers(xcb_window_t Requestor) const
    {
        const auto First = Transfers.lower_bound({Requestor, 0});
        return First != Transfers.end() && First->first.first == Requestor;
    }

    // Ends a transfer; the requestor's events are no longer wanted once it
    // has none left.
    void EndTransfer(std::map<TTransferKey, TTransfer>::iterator Found)
    {
        const xcb_window_t Requestor = Found->first.first;
        Transfers.erase(Found);
        if (!HasTransfers(Requestor)) {
            SelectRequestorEvents(Requestor, 0);
            Flush();
        }
    }

    // The requestor's window has gone: so have its transfers. A window made
    // later with the same id is another reader's.
    void DropTransfersOf(xcb_window_t Requestor)
    {
        Transfers.erase(Transfers.lower_bound({Requestor, 0}),
                        Transfers.upper_bound({Requestor, UINT32_MAX}));
    }

    void DropIdleTransfers(TClock::time_point Now)
    {
        for (auto Entry = Transfers.begin(); Entry != Transfers.end();) {
            const auto Next = std::next(Entry);
            if (Now - Entry->second.LastTaken >= IdleTime)
                EndTransfer(Entry);
            Entry = Next;
        }
    }

    // Puts Data into the requestor's property, or starts an INCR transfer;
    // false when the transfer cannot be kept.
    bool SendData(xcb_window_t Requestor, xcb_atom_t Property, xcb_atom_t Type, const char* Data,
                  std::size_t Size)
    {
        if (Size <= Chunk) {
            WriteProperty(Requestor, Property, Type, Data, Size);
            return true;
        }
        const bool Watched = HasTransfers(Requestor);
        try {
            // A new request into the property of a transfer under way means
            // that its requestor has given the old one up.
            Transfers.insert_or_assign({Requestor, Property},
                                       TTransfer{Type, Data, Size, 0, TClock::now()});
        } catch (const std::bad_alloc&) {
            return false;
        }
        // Selected before the INCR property is written: the requestor's
        // deletion of it is the first one it can make.
        if (!Watched)
            SelectRequestorEvents(Requestor, RequestorEvents);
        const uint32_t Total = uint32_t(std::min<std::size_t>(Size, UINT32_MAX));
        xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Requestor, Property, Atoms[AtomIncr],
                            32, 1, &Total);
        return true;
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
            return SendData(Requestor, Property, Type, Text.Data(), Text.Size());
        }
        for (std::size_t I = AtomFirstHint; I < AtomCount; ++I) {
            if (Target == Atoms[I]) {
                const TClipboardHint& Hint = SecretClipboardHints[I - AtomFirstHint];
                return SendData(Requestor, Property, Target, Hint.Value.data(), Hint.Value.size());
            }
        }
        return false;
    }

    // MULTIPLE: Property holds (target, property) pairs; each target is
    // converted into its property in turn, and the list is written back with
    // the property of each pair that could not be converted set to None.
    bool ConvertMultiple(xcb_window_t Requestor, xcb_atom_t Property)
    {
        const TXcbPointer<xcb_get_property_reply_t> Reply(
            xcb_get_property_reply(Connection,
                                   xcb_get_property(Connection, 0, Requestor, Property,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, MaxMultipleAtoms),
                                   nullptr));
        if (Reply == nullptr || Reply->format != 32 || Reply->bytes_after != 0)
            return false;
        const int Length = xcb_get_property_value_length(Reply.get());
        const auto* Listed = static_cast<const xcb_atom_t*>(xcb_get_property_value(Reply.get()));
        const std::size_t Count = std::size_t(Length) / sizeof(xcb_atom_t);
        if (Count == 0 || Count % 2 != 0)
            return false;
        std::vector<xcb_atom_t> Pairs(Listed, Listed + Count);
        for (std::size_t I = 0; I < Count; I += 2) {
            const xcb_atom_t Target = Pairs[I];
            const xcb_atom_t Into = Pairs[I + 1];
            if (Into == XCB_NONE || Target == Atoms[AtomMultiple] ||
                !Convert(Requestor, Target, Into))
                Pairs[I + 1] = XCB_NONE;
        }
        xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Requestor, Property, Reply->type, 32,
                            uint32_t(Count), Pairs.data());
        return true;
    }

    void OnSelectionRequest(const xcb_selection_request_event_t& Request)
    {
        // A requestor of the old kind names no property: the target serves.
        // MULTIPLE always names the property that holds its list.
        const bool Multiple = Request.target == Atoms[AtomMultiple];
        const xcb_atom_t Property =
            Request.property == XCB_NONE && !Multiple ? Request.target : Request.property;
        bool Granted = Owned && Request.selection == Atoms[AtomClipboard] &&
                       (Request.time == XCB_CURRENT_TIME || Request.time >= Time) &&
                       Property != XCB_NONE;
        // A request that finds no memory for its answer is refused.
        try {
            if (Granted)
                Granted = Multiple ? ConvertMultiple(Request.requestor, Property)
                                   : Convert(Request.requestor, Request.target, Property);
        } catch (const std::bad_alloc&) {
            Granted = false;
        }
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
    // after the last a piece of nothing, which ends the transfer.
    void OnPropertyDeleted(xcb_window_t Requestor, xcb_atom_t Property)
    {
        const auto Found = Transfers.find({Requestor, Property});
        if (Found == Transfers.end())
            return;
        TTransfer& Transfer = Found->second;
        const std::size_t Piece = std::min(Chunk, Transfer.Size - Transfer.Offset);
        WriteProperty(Requestor, Property, Transfer.Type, Transfer.Data + Transfer.Offset, Piece);
        Transfer.Offset += Piece;
        Transfer.LastTaken = TClock::now();
        if (Piece == 0)
            EndTransfer(Found);
    }

    // Gives the clipboard up, with the time at which it was taken: the
    // display ignores that when another program has taken it since.
    void GiveUp()
    {
        xcb_set_selection_owner(Connection, XCB_NONE, Atoms[AtomClipboard], Time);
        Flush();
        Owned = false;
    }

    // Handles one event. Events that another client sent (the "synthetic"
    // ones) say nothing about the clipboard or the readers, and are ignored:
    // only the display tells of a loss, a deletion or a window gone.
    void Handle(const xcb_generic_event_t& Event)
    {
        const bool Sent = (Event.response_type & 0x80) != 0;
        switch (Event.response_type & 0x7F) {
        case 0: {
            // A request to a requestor's window that has gone.
            const auto& Error = reinterpret_cast<const xcb_generic_error_t&>(Event);
            if (Error.error_code == XCB_WINDOW)
                DropTransfersOf(Error.resource_id);
            break;
        }
        case XCB_SELECTION_REQUEST:
            OnSelectionRequest(reinterpret_cast<const xcb_selection_request_event_t&>(Event));
            break;
        case XCB_SELECTION_CLEAR:
            // Another program owns the clipboard now, or it was cleared.
            if (!Sent && reinterpret_cast<const xcb_selection_clear_event_t&>(Event).selection ==
                             Atoms[AtomClipboard])
                Owned = false;
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto& Change = reinterpret_cast<const xcb_property_notify_event_t&>(Event);
            if (!Sent && Change.state == XCB_PROPERTY_DELETE)
                OnPropertyDeleted(Change.window, Change.atom);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            if (!Sent)
                DropTransfersOf(reinterpret_cast<const xcb_destroy_notify_event_t&>(Event).window);
            break;
        default:
            break;
        }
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
    const TSocket Probe(AnsweringDisplay());
    if (Probe.Fd() < 0)
        return false;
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
            if (Event->response_type == XCB_SELECTION_CLEAR &&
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

void TX11ClipboardOwner::Serve(int ClearAfterSeconds)
{
    TState& S = *FState;
    std::optional<TClock::time_point> ClearAt;
    if (ClearAfterSeconds > 0)
        ClearAt = TClock::now() + std::chrono::seconds(ClearAfterSeconds);
    const int Fd = xcb_get_file_descriptor(S.Connection);
    // What came while the clipboard was being taken, then everything else,
    // until the clipboard is no longer ours and the last transfer has ended.
    while (S.Owned || !S.Transfers.empty()) {
        TEvent Event;
        if (!S.Pending.empty()) {
            Event = std::move(S.Pending.front());
            S.Pending.pop_front();
        } else {
            Event.reset(xcb_poll_for_event(S.Connection));
        }
        if (Event != nullptr) {
            S.Handle(*Event);
            continue;
        }
        if (xcb_connection_has_error(S.Connection))
            return; // the display has gone
        S.Flush();
        const TClock::time_point Now = TClock::now();
        if (S.Owned && ClearAt && Now >= *ClearAt) {
            S.GiveUp();
            continue;
        }
        if (!S.Transfers.empty() && Now >= S.NextSweep) {
            S.DropIdleTransfers(Now);
            S.NextSweep = Now + SweepInterval;
            continue;
        }
        std::optional<TClock::time_point> WakeAt;
        if (S.Owned && ClearAt)
            WakeAt = *ClearAt;
        if (!S.Transfers.empty())
            WakeAt = WakeAt ? std::min(*WakeAt, S.NextSweep) : S.NextSweep;
        pollfd Poll{Fd, POLLIN, 0};
        poll(&Poll, 1, WakeAt ? TDeadline(*WakeAt).MillisecondsLeft() : -1);
    }
    S.Sync();
}

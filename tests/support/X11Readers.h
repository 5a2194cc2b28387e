// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Readers of the X clipboard written for the tests with libxcb, so that a
// test decides what each does and when: many at once, several on one window,
// MULTIPLE, a reader that stops or dies in the middle of an INCR transfer.
// Each TXClient is one X client (one connection) with windows of its own;
// TXClient::RunAll serves any number of them side by side.

#include <QByteArray>
#include <QDeadlineTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <vector>

// One read of the clipboard into one property of one window.
struct TXRead
{
    enum class TState
    {
        Asked,   // the request is on its way
        Pieces,  // an INCR transfer is under way
        Done,    // everything has arrived
        Refused, // the owner answered None
        Stopped, // the reader took StopAfter pieces and no more
    };

    xcb_window_t Window = XCB_NONE;
    xcb_atom_t Target = XCB_NONE;
    xcb_atom_t Property = XCB_NONE;
    TState State = TState::Asked;
    xcb_atom_t Type = XCB_NONE;
    // The bytes that arrived: kept whole, or only compared with Expected.
    const QByteArray* Expected = nullptr;
    QByteArray Data;
    qsizetype Size = 0;
    qsizetype FirstDifference = -1;
    int Pieces = 0; // INCR pieces taken, the last empty one included
    int StopAfter = -1;

    bool Finished() const { return State != TState::Asked && State != TState::Pieces; }
    // Arrived whole and as Expected.
    bool Whole() const
    {
        return State == TState::Done && FirstDifference < 0 && Expected != nullptr &&
               Size == Expected->size();
    }
};

class TXClient
{
public:
    TXClient() = default;
    ~TXClient() { Disconnect(); }
    TXClient(const TXClient&) = delete;
    TXClient& operator=(const TXClient&) = delete;

    bool Connect(const QByteArray& Display)
    {
        FConnection = xcb_connect(Display.constData(), nullptr);
        if (xcb_connection_has_error(FConnection)) {
            Disconnect();
            return false;
        }
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        return true;
    }

    // Ends the connection: the server destroys the client's windows, as it
    // does for a reader that is killed.
    void Disconnect()
    {
        if (FConnection != nullptr)
            xcb_disconnect(FConnection);
        FConnection = nullptr;
    }

    xcb_connection_t* Connection() const { return FConnection; }

    xcb_atom_t Atom(const QByteArray& Name) const
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> Reply(
            xcb_intern_atom_reply(
                FConnection,
                xcb_intern_atom(FConnection, 0, uint16_t(Name.size()), Name.constData()), nullptr),
            &std::free);
        return Reply ? Reply->atom : xcb_atom_t(XCB_NONE);
    }

    QByteArray AtomName(xcb_atom_t Atom) const
    {
        std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> Reply(
            xcb_get_atom_name_reply(FConnection, xcb_get_atom_name(FConnection, Atom), nullptr),
            &std::free);
        if (!Reply)
            return QByteArray();
        return QByteArray(xcb_get_atom_name_name(Reply.get()),
                          xcb_get_atom_name_name_length(Reply.get()));
    }

    // A window that tells of changes to its properties, as a reader's does.
    xcb_window_t NewWindow()
    {
        const xcb_window_t Window = xcb_generate_id(FConnection);
        const uint32_t Mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(FConnection, XCB_COPY_FROM_PARENT, Window, FRoot, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &Mask);
        xcb_flush(FConnection);
        return Window;
    }

    xcb_window_t ClipboardOwner() const
    {
        std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> Reply(
            xcb_get_selection_owner_reply(
                FConnection, xcb_get_selection_owner(FConnection, Atom("CLIPBOARD")), nullptr),
            &std::free);
        return Reply ? Reply->owner : xcb_window_t(XCB_NONE);
    }

    // Asks for the clipboard's Target in Window's Property.
    TXRead& Ask(xcb_window_t Window, xcb_atom_t Target, xcb_atom_t Property,
                const QByteArray* Expected = nullptr)
    {
        TXRead& Read = Expect(Window, Target, Property, Expected);
        xcb_convert_selection(FConnection, Window, Atom("CLIPBOARD"), Target, Property,
                              XCB_CURRENT_TIME);
        xcb_flush(FConnection);
        return Read;
    }

    // A read that comes without a request of its own: one pair of MULTIPLE.
    TXRead& Expect(xcb_window_t Window, xcb_atom_t Target, xcb_atom_t Property,
                   const QByteArray* Expected = nullptr)
    {
        auto Read = std::make_unique<TXRead>();
        Read->Window = Window;
        Read->Target = Target;
        Read->Property = Property;
        Read->Expected = Expected;
        FReads.push_back(std::move(Read));
        return *FReads.back();
    }

    // The property that the owner has filled in for Read (a MULTIPLE pair
    // whose SelectionNotify has come): its data, or the start of an INCR
    // transfer.
    void Arrived(TXRead& Read)
    {
        xcb_get_property_reply_t* Reply = TakeProperty(Read.Window, Read.Property);
        if (Reply == nullptr) {
            Read.State = TXRead::TState::Refused;
            return;
        }
        Read.Type = Reply->type;
        if (Reply->type == Atom("INCR")) {
            Read.State = TXRead::TState::Pieces;
        } else {
            Add(Read, Reply);
            Read.State = TXRead::TState::Done;
        }
        std::free(Reply);
        xcb_flush(FConnection);
    }

    // A read that Stopped takes its pieces again, the one that waits first.
    void Resume(TXRead& Read)
    {
        Read.StopAfter = -1;
        Read.State = TXRead::TState::Pieces;
        TakePiece(Read);
        xcb_flush(FConnection);
    }

    bool AllFinished() const
    {
        return std::all_of(FReads.begin(), FReads.end(),
                           [](const auto& Read) { return Read->Finished(); });
    }

    // Handles every event that has come; false once the connection has gone.
    bool Step()
    {
        if (FConnection == nullptr)
            return false;
        while (xcb_generic_event_t* Event = xcb_poll_for_event(FConnection)) {
            Handle(*Event);
            std::free(Event);
        }
        xcb_flush(FConnection);
        return xcb_connection_has_error(FConnection) == 0;
    }

    // Serves every client's reads until all have finished or Until says so,
    // or TimeoutMs has passed; false then.
    template <class TUntil>
    static bool RunAll(const std::vector<TXClient*>& Clients, int TimeoutMs, TUntil Until)
    {
        const QDeadlineTimer Deadline(TimeoutMs);
        for (;;) {
            std::vector<pollfd> Polls;
            for (TXClient* Client : Clients) {
                if (Client->Step())
                    Polls.push_back({xcb_get_file_descriptor(Client->FConnection), POLLIN, 0});
            }
            if (Until() || std::all_of(Clients.begin(), Clients.end(),
                                       [](TXClient* Client) { return Client->AllFinished(); }))
                return true;
            if (Deadline.hasExpired() || Polls.empty())
                return false;
            poll(Polls.data(), Polls.size(), 100);
        }
    }
    static bool RunAll(const std::vector<TXClient*>& Clients, int TimeoutMs)
    {
        return RunAll(Clients, TimeoutMs, [] { return false; });
    }
    bool Run(int TimeoutMs) { return RunAll({this}, TimeoutMs); }

private:
    // The property, deleted as it is read: for an INCR transfer the request
    // for the next piece.
    xcb_get_property_reply_t* TakeProperty(xcb_window_t Window, xcb_atom_t Property)
    {
        return xcb_get_property_reply(FConnection,
                                      xcb_get_property(FConnection, 1, Window, Property,
                                                       XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24),
                                      nullptr);
    }

    static void Add(TXRead& Read, xcb_get_property_reply_t* Reply)
    {
        const int Length = xcb_get_property_value_length(Reply);
        const char* Bytes = static_cast<const char*>(xcb_get_property_value(Reply));
        if (Read.Expected != nullptr && Read.FirstDifference < 0) {
            const QByteArray& Want = *Read.Expected;
            const qsizetype Same = std::min<qsizetype>(Length, Want.size() - Read.Size);
            if (Same < Length ||
                std::memcmp(Want.constData() + Read.Size, Bytes, size_t(Same)) != 0) {
                for (qsizetype I = 0; I < Length; ++I) {
                    if (I >= Same || Want[Read.Size + I] != Bytes[I]) {
                        Read.FirstDifference = Read.Size + I;
                        break;
                    }
                }
            }
        } else if (Read.Expected == nullptr) {
            Read.Data.append(Bytes, Length);
        }
        Read.Size += Length;
    }

    void TakePiece(TXRead& Read)
    {
        xcb_get_property_reply_t* Reply = TakeProperty(Read.Window, Read.Property);
        if (Reply == nullptr)
            return;
        ++Read.Pieces;
        if (xcb_get_property_value_length(Reply) == 0)
            Read.State = TXRead::TState::Done;
        else
            Add(Read, Reply);
        std::free(Reply);
    }

    TXRead* Find(xcb_window_t Window, xcb_atom_t Property, TXRead::TState State)
    {
        for (const auto& Read : FReads)
            if (Read->Window == Window && Read->Property == Property && Read->State == State)
                return Read.get();
        return nullptr;
    }

    void Handle(const xcb_generic_event_t& Event)
    {
        switch (Event.response_type & 0x7F) {
        case XCB_SELECTION_NOTIFY: {
            const auto& Notify = reinterpret_cast<const xcb_selection_notify_event_t&>(Event);
            for (const auto& Read : FReads) {
                if (Read->Window != Notify.requestor || Read->Target != Notify.target ||
                    Read->State != TXRead::TState::Asked)
                    continue;
                if (Notify.property == XCB_NONE)
                    Read->State = TXRead::TState::Refused;
                else
                    Arrived(*Read);
                break;
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto& Change = reinterpret_cast<const xcb_property_notify_event_t&>(Event);
            if (Change.state != XCB_PROPERTY_NEW_VALUE)
                break;
            TXRead* Read = Find(Change.window, Change.atom, TXRead::TState::Pieces);
            if (Read == nullptr)
                break;
            if (Read->Pieces == Read->StopAfter)
                Read->State = TXRead::TState::Stopped;
            else
                TakePiece(*Read);
            break;
        }
        default:
            break;
        }
    }

    xcb_connection_t* FConnection = nullptr;
    xcb_window_t FRoot = XCB_NONE;
    std::vector<std::unique_ptr<TXRead>> FReads;
};

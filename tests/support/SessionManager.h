// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A small X session manager (XSMP over ICE, through libSM) for a test: one
// client at a time, any client let in, no authentication. The test names it
// in SESSION_MANAGER, waits for the client to register, then sends the
// messages a desktop's session manager sends: a checkpoint, a save-yourself
// before logout, Die. Everything runs in the caller's thread, in Pump.

#include <QByteArray>
#include <QElapsedTimer>

// After every Qt header: Xlib's headers define Bool and Status as macros.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <vector>

class TTestSessionManager
{
public:
    TTestSessionManager() = default;
    TTestSessionManager(const TTestSessionManager&) = delete;
    TTestSessionManager& operator=(const TTestSessionManager&) = delete;
    ~TTestSessionManager()
    {
        if (FClient)
            SmsCleanUp(FClient);
        if (FIce)
            IceCloseConnection(FIce);
        if (FListen)
            IceFreeListenObjs(FListenCount, FListen);
    }

    // Listens; false when libSM or ICE refuse.
    bool Start()
    {
        // ICE's default handler for a lost connection ends the process.
        IceSetIOErrorHandler([](IceConn) {});
        // A client that has gone makes a write fail, not end the test.
        std::signal(SIGPIPE, SIG_IGN);
        char Error[256] = {};
        if (!SmsInitialize("kestrix-test", "1", &TTestSessionManager::NewClient, this, AnyHost,
                           sizeof(Error), Error))
            return false;
        if (!IceListenForConnections(&FListenCount, &FListen, sizeof(Error), Error))
            return false;
        for (int I = 0; I < FListenCount; ++I)
            IceSetHostBasedAuthProc(FListen[I], AnyHost);
        char* Ids = IceComposeNetworkIdList(FListenCount, FListen);
        FNetworkIds = Ids;
        std::free(Ids);
        return true;
    }

    // The value of SESSION_MANAGER for the client.
    QByteArray NetworkIds() const { return FNetworkIds; }

    // Serves connections and messages until Done() holds or TimeoutMs passes.
    template <typename TCondition> bool PumpUntil(TCondition Done, int TimeoutMs = 15000)
    {
        QElapsedTimer Timer;
        Timer.start();
        while (!Done()) {
            if (Timer.elapsed() > TimeoutMs)
                return false;
            Pump(50);
        }
        return true;
    }

    bool Registered() const { return FClient != nullptr && FRegistered; }
    bool Gone() const { return FGone; }
    int SavesDone() const { return FSavesDone; }

    // SmSaveLocal without shutdown is a checkpoint; SmSaveBoth with shutdown
    // the save before logout.
    void SaveYourself(int SaveType, bool Shutdown)
    {
        SmsSaveYourself(FClient, SaveType, Shutdown, SmInteractStyleNone, False);
        IceFlush(FIce);
    }
    void Die()
    {
        SmsDie(FClient);
        IceFlush(FIce);
    }

private:
    void Pump(int WaitMs)
    {
        std::vector<pollfd> Fds;
        for (int I = 0; I < FListenCount; ++I)
            Fds.push_back({IceGetListenConnectionNumber(FListen[I]), POLLIN, 0});
        const bool Watching = FIce && !FGone;
        if (Watching)
            Fds.push_back({IceConnectionNumber(FIce), POLLIN, 0});
        if (poll(Fds.data(), Fds.size(), WaitMs) <= 0)
            return;
        for (int I = 0; I < FListenCount; ++I) {
            if (!(Fds[size_t(I)].revents & POLLIN))
                continue;
            IceAcceptStatus Accepted;
            if (IceConn Conn = IceAcceptConnection(FListen[I], &Accepted)) {
                if (FIce)
                    IceCloseConnection(FIce);
                FIce = Conn;
                FGone = false;
            }
        }
        if (Watching && (Fds.back().revents & (POLLIN | POLLHUP | POLLERR))) {
            if (IceProcessMessages(FIce, nullptr, nullptr) == IceProcessMessagesIOError) {
                FGone = true;
            }
        }
    }

    // ICE frees the name itself.
    static Bool AnyHost(char* /*HostName*/) { return True; }

    static Status NewClient(SmsConn Conn, SmPointer Data, unsigned long* Mask,
                            SmsCallbacks* Callbacks, char** /*FailureReason*/)
    {
        auto* Self = static_cast<TTestSessionManager*>(Data);
        Self->FClient = Conn;
        *Mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
                SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask |
                SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
        Callbacks->register_client = {[](SmsConn C, SmPointer D, char* PreviousId) -> Status {
                                          std::free(PreviousId);
                                          char* Id = SmsGenerateClientID(C);
                                          SmsRegisterClientReply(C, Id);
                                          std::free(Id);
                                          static_cast<TTestSessionManager*>(D)->FRegistered = true;
                                          return 1;
                                      },
                                      Self};
        Callbacks->interact_request = {[](SmsConn C, SmPointer, int) { SmsInteract(C); }, Self};
        Callbacks->interact_done = {[](SmsConn, SmPointer, Bool) {}, Self};
        Callbacks->save_yourself_request = {[](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {},
                                            Self};
        Callbacks->save_yourself_phase2_request = {
            [](SmsConn C, SmPointer) { SmsSaveYourselfPhase2(C); }, Self};
        Callbacks->save_yourself_done = {
            [](SmsConn, SmPointer D, Bool) { ++static_cast<TTestSessionManager*>(D)->FSavesDone; },
            Self};
        Callbacks->close_connection = {[](SmsConn C, SmPointer D, int Count, char** Reasons) {
                                           SmFreeReasons(Count, Reasons);
                                           SmsCleanUp(C);
                                           auto* M = static_cast<TTestSessionManager*>(D);
                                           M->FClient = nullptr;
                                           M->FGone = true;
                                       },
                                       Self};
        Callbacks->set_properties = {[](SmsConn, SmPointer, int Count, SmProp** Props) {
                                         for (int I = 0; I < Count; ++I)
                                             SmFreeProperty(Props[I]);
                                         std::free(Props);
                                     },
                                     Self};
        Callbacks->delete_properties = {[](SmsConn, SmPointer, int Count, char** Names) {
                                            for (int I = 0; I < Count; ++I)
                                                std::free(Names[I]);
                                            std::free(Names);
                                        },
                                        Self};
        Callbacks->get_properties = {
            [](SmsConn C, SmPointer) { SmsReturnProperties(C, 0, nullptr); }, Self};
        return 1;
    }

    int FListenCount = 0;
    IceListenObj* FListen = nullptr;
    QByteArray FNetworkIds;
    IceConn FIce = nullptr;
    SmsConn FClient = nullptr;
    bool FRegistered = false;
    bool FGone = false;
    int FSavesDone = 0;
};

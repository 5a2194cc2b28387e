// SPDX-FileCopyrightText: The Kestrix developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFile>
#include <QString>

#include <arpa/inet.h>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A listening socket that accepts connections (the kernel does, into its
// backlog) and never answers; closed when it goes.
class TListeningSocket
{
public:
    TListeningSocket() = default;
    ~TListeningSocket()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TListeningSocket(const TListeningSocket&) = delete;
    TListeningSocket& operator=(const TListeningSocket&) = delete;

    bool ListenLocal(const QString& Path)
    {
        sockaddr_un Address{};
        Address.sun_family = AF_UNIX;
        const QByteArray Name = QFile::encodeName(Path);
        if (Name.size() >= qsizetype(sizeof(Address.sun_path)))
            return false;
        std::memcpy(Address.sun_path, Name.constData(), size_t(Name.size()));
        return Listen(AF_UNIX, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address));
    }
    bool ListenTcp(quint16 Port)
    {
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_port = htons(Port);
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return Listen(AF_INET, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address));
    }

private:
    bool Listen(int Domain, const sockaddr* Address, socklen_t Length)
    {
        FFd = ::socket(Domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (FFd >= 0 && ::bind(FFd, Address, Length) == 0 && ::listen(FFd, 8) == 0)
            return true;
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
        return false;
    }

    int FFd = -1;
};

// An X display on this host that takes the connection and never answers, as
// a firewalled or hung server does: DISPLAY names it while the socket lives.
class TMuteXServer
{
public:
    bool Listen()
    {
        for (int Candidate = 150; Candidate < 250; ++Candidate) {
            auto Socket = std::make_unique<TListeningSocket>();
            if (Socket->ListenTcp(quint16(6000 + Candidate))) {
                FSocket = std::move(Socket);
                FNumber = Candidate;
                return true;
            }
        }
        return false;
    }
    QString Display() const { return QStringLiteral("127.0.0.1:%1").arg(FNumber); }

private:
    std::unique_ptr<TListeningSocket> FSocket;
    int FNumber = -1;
};

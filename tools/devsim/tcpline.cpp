/*
 * Holds one listening loopback socket and at most one accepted client. listen() opens the port,
 * client() accepts lazily, and write() sends to the current client. dropClient() ends one
 * connection; close() ends it and the listener too.
 */
#include "tcpline.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

TcpLine::~TcpLine()
{
    close();
}

// Closes any earlier sockets first, so it can be called again.
bool TcpLine::listen(quint16 port, QString* error)
{
    close();
    auto fail = [&](const char* what) {
        if (error)
            *error =
                QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(strerror(errno)));
        close();
        return false;
    };
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) return fail("socket");
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return fail("cannot listen on the TCP port");
    if (::listen(m_listen, 1) != 0) return fail("listen");
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    return true;
}

int TcpLine::client(int timeoutMs)
{
    // An existing client is returned at once without waiting; -1 comes back when nothing is
    // listening.
    if (m_client >= 0 || m_listen < 0) return m_client;
    pollfd pfd{m_listen, POLLIN, 0};
    if (::poll(&pfd, 1, timeoutMs) <= 0 || !(pfd.revents & POLLIN)) return -1;
    m_client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (m_client >= 0) {
        // Paced bytes leave when they are written, as on a serial line.
        const int one = 1;
        ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return m_client;
}

void TcpLine::dropClient()
{
    if (m_client >= 0) ::close(m_client);
    m_client = -1;
}

void TcpLine::close()
{
    dropClient();
    if (m_listen >= 0) ::close(m_listen);
    m_listen = -1;
}

ssize_t TcpLine::write(const char* data, size_t size)
{
    if (m_client < 0) return -1;
    // With MSG_NOSIGNAL, a vanished peer makes send fail with EPIPE instead of raising a signal.
    return ::send(m_client, data, size, MSG_NOSIGNAL);
}

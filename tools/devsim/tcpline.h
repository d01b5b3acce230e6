#pragma once

#include <QString>
#include <QtGlobal>
#include <sys/types.h>

// A simulated device's line on a TCP port instead of a pty: one client at a time, as a network
// serial server offers a scale's line. Plain sockets, used from the simulator's own thread.
class TcpLine
{
public:
    TcpLine() = default;
    ~TcpLine();
    TcpLine(const TcpLine&) = delete;
    TcpLine& operator=(const TcpLine&) = delete;

    // Listens on the loopback interface; port 0 picks a free one (see port()).
    bool listen(quint16 port, QString* error);
    quint16 port() const { return m_port; }
    bool listening() const { return m_listen >= 0; }
    // The connected client, -1 while none: waits up to timeoutMs for one to connect.
    int client(int timeoutMs);
    int clientFd() const { return m_client; }
    // The client left: the line waits for the next.
    void dropClient();
    // Everything closed: later connections are refused.
    void close();
    // Writes without raising SIGPIPE when the client is gone.
    ssize_t write(const char* data, size_t size);

private:
    int m_listen = -1;
    int m_client = -1;
    quint16 m_port = 0;
};

#pragma once

#include <QString>

// Host name and address of this machine, for the operation log.
class TNetwork {
public:
    // Reads the host name and the first non-loopback IPv4 address; the address
    // stays empty when there is none, which start-up accepts.
    void ReadHostInfo();
    const QString& LocalHost() const { return m_localHost; }
    const QString& LocalIP() const { return m_localIP; }

private:
    QString m_localHost;
    QString m_localIP;
};

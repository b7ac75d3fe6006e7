/*
 * Reads the local host name and the first non-loopback IPv4 address found into TNetwork's fields.
 */
#include "core/platform/SystemInfo.h"

#include <QHostInfo>
#include <QNetworkInterface>

void TNetwork::ReadHostInfo() {
    m_localHost = QHostInfo::localHostName();
    // Cleared first, so a rerun that finds no such address leaves it empty, not stale.
    m_localIP.clear();
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
            m_localIP = address.toString();
            return;
        }
    }
}

// The MPRIS players on the session bus, asked through Qt D-Bus.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "layer/now_playing.h"

namespace layer::sys {
namespace {

constexpr int kCallTimeoutMs = 300;
const QString kPlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// The session bus's address from the environment or the user's runtime folder. Empty when there
// is none: the bus library would otherwise try to launch one.
QString SessionBusAddress() {
  const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  if (!address.isEmpty()) return address;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QFileInfo(runtime + "/bus").exists()) return "unix:path=" + runtime + "/bus";
  return {};
}

// One connection per bus address, made on first use and kept.
QDBusConnection SessionBus() {
  const QString address = SessionBusAddress();
  if (address.isEmpty()) return QDBusConnection(QString());
  return QDBusConnection::connectToBus(address, QStringLiteral("savers-now-playing-") + address);
}

// A player property through org.freedesktop.DBus.Properties.Get, unwrapped from its variant.
QVariant Property(QDBusConnection& bus, const QString& service, const char* name) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      service, kPlayerPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  call << kPlayerInterface << QString::fromLatin1(name);
  const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return reply.arguments().first().value<QDBusVariant>().variant();
}

std::string Latin1(const QString& text) { return text.toLatin1().toStdString(); }

// xesam:artist is a list of names; some players send one string.
QString Names(const QVariant& value) {
  if (value.canConvert<QStringList>()) {
    const QStringList names = value.toStringList();
    if (!names.isEmpty()) return names.join(QStringLiteral(", "));
  }
  return value.toString();
}

}  // namespace

NowPlaying QueryNowPlaying() {
  QDBusConnection bus = SessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr) return {};
  QStringList players = bus.interface()->registeredServiceNames().value();
  players.erase(
      std::remove_if(players.begin(), players.end(),
                     [](const QString& n) { return !n.startsWith(QStringLiteral("org.mpris.MediaPlayer2.")); }),
      players.end());
  players.sort();
  for (const QString& player : players) {
    if (Property(bus, player, "PlaybackStatus").toString() != QStringLiteral("Playing")) continue;
    QVariantMap metadata;
    const QVariant raw = Property(bus, player, "Metadata");
    if (raw.canConvert<QDBusArgument>())
      raw.value<QDBusArgument>() >> metadata;
    else
      metadata = raw.toMap();
    NowPlaying now;
    now.title = Latin1(metadata.value(QStringLiteral("xesam:title")).toString());
    now.artist = Latin1(Names(metadata.value(QStringLiteral("xesam:artist"))));
    now.album = Latin1(metadata.value(QStringLiteral("xesam:album")).toString());
    return now;
  }
  return {};
}

}  // namespace layer::sys

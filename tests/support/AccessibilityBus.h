#pragma once

// The desktop's accessibility bus (AT-SPI) for a test, as a screen reader sees the programs: a
// session bus of the test's own, on which the bus launcher of at-spi2-core is started on demand,
// and what the programs started with environment() publish on it, read over D-Bus.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

class AccessibilityBus
{
public:
    // One object on the bus: the program's connection and the object's path.
    struct Node
    {
        QString service;
        QString path;
    };

    // A shown window of a program and the controls in it that a screen reader cannot name.
    struct Window
    {
        QString name;
        int controls = 0; // text boxes, check boxes and buttons shown in it
        QStringList unnamed; // those without a name, as: role "description" (path)
    };

    AccessibilityBus() = default;
    ~AccessibilityBus() { stop(); }
    AccessibilityBus(const AccessibilityBus &) = delete;
    AccessibilityBus &operator=(const AccessibilityBus &) = delete;

    // Empty when all is there; else what is missing or failed.
    QString start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return QStringLiteral("dbus-daemon is missing");
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(10000))
            return QStringLiteral("dbus-daemon did not start");
        QElapsedTimer clock;
        clock.start();
        QByteArray line;
        while (!line.contains('\n') && clock.elapsed() < 20000) {
            m_daemon.waitForReadyRead(200);
            line += m_daemon.readAllStandardOutput();
        }
        m_sessionAddress = QString::fromUtf8(line.left(line.indexOf('\n'))).trimmed();
        if (m_sessionAddress.isEmpty())
            return QStringLiteral("dbus-daemon told no address");
        QDBusConnection session = QDBusConnection::connectToBus(m_sessionAddress,
                                                                QStringLiteral("tarvel-test-session"));
        if (!session.isConnected())
            return QStringLiteral("no connection to the session bus: ") + session.lastError().message();
        // Asking for the accessibility bus starts at-spi2-core's launcher of it.
        const QDBusMessage reply = session.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
            QDBus::Block, 30000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return QStringLiteral("the accessibility bus did not start: ") + reply.errorMessage();
        const QString address = reply.arguments().constFirst().toString();
        m_bus = QDBusConnection::connectToBus(address, QStringLiteral("tarvel-test-a11y"));
        if (!m_bus.isConnected())
            return QStringLiteral("no connection to the accessibility bus: ") + m_bus.lastError().message();
        return {};
    }

    void stop()
    {
        if (m_bus.isConnected())
            QDBusConnection::disconnectFromBus(QStringLiteral("tarvel-test-a11y"));
        QDBusConnection::disconnectFromBus(QStringLiteral("tarvel-test-session"));
        if (m_daemon.state() != QProcess::NotRunning) {
            // The session bus's own children (the accessibility bus and its registry) end with it.
            m_daemon.terminate();
            if (!m_daemon.waitForFinished(5000))
                m_daemon.kill();
            m_daemon.waitForFinished(3000);
        }
    }

    // What a program needs to publish its windows here, as on a desktop with a screen reader on.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        return env;
    }

    // The shown windows of the process, by their names; empty while it has not published any.
    QMap<QString, Window> windowsOf(qint64 pid)
    {
        QMap<QString, Window> windows;
        for (const Node &application :
             children({QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root")})) {
            if (processOf(application.service) != pid)
                continue;
            for (const Node &top : children(application)) {
                if (!showing(top))
                    continue;
                Window window;
                window.name = name(top);
                int visited = 0;
                collect(top, window, visited);
                windows.insert(window.name, window);
            }
        }
        return windows;
    }

private:
    static QString accessible() { return QStringLiteral("org.a11y.atspi.Accessible"); }

    QDBusMessage call(const Node &node, const QString &interface, const QString &method,
                      const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
        message.setArguments(arguments);
        return m_bus.call(message, QDBus::Block, 5000);
    }

    QList<Node> children(const Node &node)
    {
        QList<Node> found;
        const QDBusMessage reply = call(node, accessible(), QStringLiteral("GetChildren"));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return found;
        const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            Node child;
            QDBusObjectPath path;
            list.beginStructure();
            list >> child.service >> path;
            list.endStructure();
            child.path = path.path();
            found << child;
        }
        list.endArray();
        return found;
    }

    QString roleName(const Node &node)
    {
        const QDBusMessage reply = call(node, accessible(), QStringLiteral("GetRoleName"));
        return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
    }

    // A property of the object: "Name", "Description" (Qt's tool tip).
    QString name(const Node &node, const QString &property = QStringLiteral("Name"))
    {
        const QDBusMessage reply = call(node, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {accessible(), property});
        return reply.arguments().isEmpty() ? QString()
                                           : reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
    }

    // The state's "showing" flag: the object is on the screen.
    bool showing(const Node &node)
    {
        constexpr int Showing = 25;
        const QDBusMessage reply = call(node, accessible(), QStringLiteral("GetState"));
        if (reply.arguments().isEmpty())
            return false;
        QList<uint> words;
        reply.arguments().constFirst().value<QDBusArgument>() >> words;
        return !words.isEmpty() && (words.constFirst() & (1u << Showing));
    }

    qint64 processOf(const QString &service)
    {
        const QDBusMessage reply = m_bus.call(
            QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"))
            << service);
        return reply.arguments().isEmpty() ? -1 : reply.arguments().constFirst().toLongLong();
    }

    void collect(const Node &node, Window &window, int &visited)
    {
        static const QStringList controls {
            QStringLiteral("push button"),  QStringLiteral("toggle button"), QStringLiteral("check box"),
            QStringLiteral("radio button"), QStringLiteral("entry"),         QStringLiteral("password text"),
            QStringLiteral("text"),         QStringLiteral("combo box"),     QStringLiteral("spin button")};
        // A page's own content is the site's, not the program's: the walk stops at the document.
        static const QStringList documents {QStringLiteral("document web"), QStringLiteral("document frame"),
                                            QStringLiteral("html container")};
        for (const Node &child : children(node)) {
            if (++visited > 3000)
                return;
            const QString role = roleName(child);
            if (documents.contains(role) || !showing(child))
                continue;
            if (controls.contains(role)) {
                ++window.controls;
                if (name(child).trimmed().isEmpty())
                    window.unnamed << QStringLiteral("%1 \"%2\" (%3)")
                                          .arg(role, name(child, QStringLiteral("Description")), child.path);
            }
            collect(child, window, visited);
        }
    }

    QProcess m_daemon;
    QString m_sessionAddress;
    QDBusConnection m_bus {QStringLiteral("tarvel-test-a11y-none")};
};

// A stand-in for the desktop's opener: a script named xdg-open in a folder of
// its own that writes down each call (its process id, its number of
// arguments, its first argument) and then does what the test asks (exit 3,
// kill itself, ...). With the waits a test needs: until a call is written
// down, until its process has been reaped.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include <unistd.h>

class FAKEOPENER {
public:
    struct CALL {
        qint64 pid = 0;
        QString argc;
        QString arg;
    };

    // The script's path; `then` is the shell text it runs after writing the
    // call down (the opener's own work: "exit 3", "exit 0", ...).
    QString make(const QString& then)
    {
        const QString path = dir_.filePath(QStringLiteral("xdg-open"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        // One write of the three lines, so a reader never sees part of a call.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n%s\\n%s\\n' \"$$\" \"$#\" \"$1\" >>'%1'\n%2\n")
                    .arg(callsFile(), then)
                    .toUtf8());
        f.close();
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    QString folder() const { return dir_.path(); }

    // The calls written down so far, in order.
    QList<CALL> calls() const
    {
        QFile f(callsFile());
        QList<CALL> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i + 2 < lines.size(); i += 3)
            out << CALL{lines[i].toLongLong(), lines[i + 1], lines[i + 2]};
        return out;
    }

    // Whether the process `pid` is no longer a child of this process: it has
    // been reaped (a zombie is still a child).
    static bool reaped(qint64 pid)
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return true;
        const QByteArray stat = f.readAll();
        const QList<QByteArray> rest = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        return rest.size() < 2 || rest[1].toLongLong() != qint64(::getpid());
    }

    // Handles events (when there is an application) until `done`; false
    // when it is not done within a minute, which a test reports as a hang.
    static bool waitUntil(const std::function<bool()>& done)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > 60000)
                return false;
            if (QCoreApplication::instance())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return true;
    }

    // Waits for the n-th call (from 1) to be written down and its process to
    // be reaped; the call, or an empty one.
    CALL waitReaped(qsizetype n) const
    {
        CALL c;
        const bool ok = waitUntil([&] {
            const QList<CALL> all = calls();
            if (all.size() < n)
                return false;
            c = all[n - 1];
            return reaped(c.pid);
        });
        return ok ? c : CALL{};
    }

private:
    QString callsFile() const { return dir_.filePath(QStringLiteral("calls")); }
    QTemporaryDir dir_;
};

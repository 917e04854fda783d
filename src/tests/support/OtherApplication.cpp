#include "support/OtherApplication.h"

#include "support/WindowSystemInput.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace solvane {
namespace test {

namespace {

// Where its window goes: beside and partly under the main window that the
// tests place at the upper left, inside a screen of 1280 x 800.
const char* const GEOMETRY = "360x240+880+520";

} // namespace

OtherApplication::~OtherApplication()
{
    stop();
}

bool OtherApplication::isAvailable()
{
    return underWindowManager() && !QStandardPaths::findExecutable("xev").isEmpty()
        && !QStandardPaths::findExecutable("stdbuf").isEmpty();
}

bool OtherApplication::start()
{
    if (!isAvailable() || !_dir.isValid())
        return false;
    // xev writes its notes line by line only when told: its output is no
    // terminal here.
    _process.setStandardOutputFile(_dir.filePath("notes"));
    _process.setStandardErrorFile(QProcess::nullDevice());
    _process.start("stdbuf",
        {"-oL", "xev", "-event", "keyboard", "-geometry", GEOMETRY, "-name", "Other application"});
    if (!_process.waitForStarted(5000))
        return false;
    // Its first note names its window.
    const QRegularExpression outer("Outer window is (0x[0-9a-fA-F]+)");
    const bool known = QTest::qWaitFor(
        [&] {
            const QRegularExpressionMatch match = outer.match(notes());
            if (match.hasMatch())
                _window = match.captured(1).toULong(nullptr, 16);
            return _window != 0 || !isRunning();
        },
        10000);
    return known && _window && QTest::qWaitFor([&] { return isShownOnX(_window); }, 10000);
}

bool OtherApplication::activate()
{
    if (!_window || !isRunning())
        return false;
    QProcess activation;
    activation.start("xdotool", {"windowactivate", QString::number(_window)});
    if (!activation.waitForFinished(5000))
        activation.kill();
    if (!QTest::qWaitFor([&] { return isActive(); }, 5000))
        return false;
    // The click a person gives it once it is in front; the window manager
    // notes it as the person's latest action.
    QProcess geometry;
    geometry.start("xdotool", {"getwindowgeometry", "--shell", QString::number(_window)});
    if (!geometry.waitForFinished(5000))
    {
        geometry.kill();
        return false;
    }
    const QString shell = QString::fromUtf8(geometry.readAllStandardOutput());
    const auto value = [&](const QString& name) {
        const QRegularExpressionMatch match = QRegularExpression("^" + name + "=(-?\\d+)$",
            QRegularExpression::MultilineOption).match(shell);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    const QPoint centre(value("X") + value("WIDTH") / 2, value("Y") + value("HEIGHT") / 2);
    return xClickAt(centre) && QTest::qWaitFor([&] { return isActive(); }, 5000);
}

bool OtherApplication::isActive() const
{
    return _window && xActiveWindow() == _window;
}

bool OtherApplication::type(const QString& text)
{
    // The program goes on meanwhile, as it does while a person types.
    return xdotoolWhileRunning({"type", "--delay", "20", text});
}

QString OtherApplication::typed() const
{
    // Only a key press has an XmbLookupString line; it gives the bytes the
    // key typed in hex (none for a key without text).
    static const QRegularExpression press("XmbLookupString gives \\d+ bytes: \\(([0-9a-f ]+)\\)");
    QByteArray bytes;
    QRegularExpressionMatchIterator presses = press.globalMatch(notes());
    while (presses.hasNext())
        bytes += QByteArray::fromHex(presses.next().captured(1).remove(' ').toLatin1());
    return QString::fromUtf8(bytes);
}

bool OtherApplication::waitForTyped(const QString& text, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return typed().endsWith(text); }, timeoutMs);
}

bool OtherApplication::isRunning() const
{
    return _process.state() != QProcess::NotRunning;
}

void OtherApplication::stop()
{
    if (!isRunning())
        return;
    _process.terminate();
    if (!_process.waitForFinished(5000))
    {
        _process.kill();
        _process.waitForFinished(1000);
    }
}

QString OtherApplication::notes() const
{
    QFile file(_dir.filePath("notes"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace test
} // namespace solvane

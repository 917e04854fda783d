// The link document's table of states and events is written twice: in the
// code, which acts on it, and in ARCHITECTURE.md, which a developer reads.
// They must say the same.

#include "link/LinkDialog.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace {

using State = LinkDialog::State;
using Event = LinkDialog::Event;
using Reaction = LinkDialog::Reaction;

const std::map<QString, State>& states()
{
    static const std::map<QString, State> names{{"Open", State::Open}, {"Stopping", State::Stopping},
        {"SessionGoing", State::SessionGoing}, {"Detaching", State::Detaching}, {"TearingDown", State::TearingDown},
        {"Asking", State::Asking}, {"Closing", State::Closing}, {"CloseHeld", State::CloseHeld},
        {"ReadyAnswered", State::ReadyAnswered}, {"ReadyUnasked", State::ReadyUnasked}, {"Closed", State::Closed}};
    return names;
}

const Event EVENTS[] = {Event::Close, Event::Stop, Event::Lost, Event::PortGoing, Event::ProgramStays};

QString reactionName(Reaction reaction)
{
    switch (reaction)
    {
    case Reaction::Take: return "Take";
    case Reaction::Refuse: return "Refuse";
    case Reaction::Hold: return "Hold";
    case Reaction::Ignore: return "Ignore";
    }
    return "?";
}

TEST(LinkDialogStateTableTest, theArchitectureShowsTheTableTheCodeActsOn)
{
    QFile file(QStringLiteral(SOLVANE_SOURCE_DIR "/ARCHITECTURE.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    const int head = lines.indexOf(QStringLiteral("  | state | Close | Stop | Lost | PortGoing | ProgramStays |"));
    ASSERT_GE(head, 0) << "ARCHITECTURE.md has no table of the link document's states";
    std::map<QString, QStringList> written;
    for (int index = head + 2; index < lines.size() && lines[index].trimmed().startsWith('|'); ++index)
    {
        QStringList cells = lines[index].split('|');
        cells.removeFirst();
        cells.removeLast();
        for (QString& cell : cells)
            cell = cell.trimmed().section(' ', 0, 0);  // "Take (1)" is Take
        ASSERT_EQ(6, cells.size()) << lines[index].toStdString();
        written[cells.takeFirst()] = cells;
    }
    ASSERT_EQ(states().size(), written.size()) << "not every state is in the written table";
    for (const auto& [name, state] : states())
    {
        ASSERT_TRUE(written.count(name)) << name.toStdString() << " is not in the written table";
        QStringList acted;
        for (Event event : EVENTS)
            acted << reactionName(LinkDialog::reaction(state, event));
        EXPECT_EQ(acted, written[name]) << name.toStdString();
    }
}

} // namespace

/*
 * Shows the port actions of an AccessPortSelectHolder in two ways, as buttons of a tool bar and as
 * entries of a drop-down menu. The choice of ports stays in the holder and its actions; both views
 * throw their contents away and rebuild them when the holder emits changed(). Scan progress comes
 * straight from the multi-port manager and greys the views out. The bar also follows the manager's
 * open and close reports, to restyle single buttons without a rebuild.
 */
#include "lumora/access/connection/AccessPortSelectBar.h"

#include "core/BoxQueue.h"
#include "core/ExceptionMessage.h"
#include "lumora/access/connection/MultiAccessPortManager.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QToolButton>

namespace mek {

namespace {

const char* const BUTTON_NAME = "captureAccessPortButton_";
const char* const IS_OPEN_PROPERTY = "isOpen";

// A style sheet rule that selects on a dynamic property is not evaluated again when the property
// changes, so the style has to be taken off and applied anew.
void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->ensurePolished();
    widget->style()->polish(widget);
}

} // namespace

AccessPortSelectBar::AccessPortSelectBar(QWidget* parent)
    : QWidget(parent), _holder(new AccessPortSelectHolder(this)), _toolBar(new QToolBar(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    _toolBar->setStyleSheet("QToolBar {spacing: 5px;}");
    layout->addWidget(_toolBar);
    MultiAccessPortManager* manager = MultiAccessPortManager::instance();
    connect(manager, &MultiAccessPortManager::scanProgress, this, &AccessPortSelectBar::onScan);
    // The holder made in the initializer list connected to this signal earlier, so its slot runs
    // first: if it rebuilds its actions, onOpened already meets the new buttons.
    connect(manager, QOverload<int, bool>::of(&MultiAccessPortManager::opened), this, &AccessPortSelectBar::onOpened);
    connect(_holder, QOverload<>::of(&AccessPortSelectHolder::changed), this, &AccessPortSelectBar::createBar);
    createBar();
}

AccessPortSelectBar::~AccessPortSelectBar() = default;

// A null holder is allowed and leaves the bar empty. The old holder is deleted before the new one
// is stored, so holder must be a different object.
void AccessPortSelectBar::setHolder(AccessPortSelectHolder* holder)
{
    if (_holder)
    {
        disconnect(_holder, QOverload<>::of(&AccessPortSelectHolder::changed), this, &AccessPortSelectBar::createBar);
        delete _holder.data();
    }
    _holder = holder;
    if (_holder)
        connect(_holder, QOverload<>::of(&AccessPortSelectHolder::changed), this, &AccessPortSelectBar::createBar);
    createBar();
}

// No createBar call is needed here: the holder rebuilds its actions and its changed() leads back
// to createBar.
void AccessPortSelectBar::setExclusive(bool exclusive, bool openPortsOnly)
{
    _holder->setExclusive(exclusive, openPortsOnly);
}

void AccessPortSelectBar::createBar()
{
    // This takes the actions off the bar without deleting them; they belong to the holder's group.
    // Their buttons are made anew below, so name and property must be set each time.
    _toolBar->clear();
    if (!_holder)
        return;
    MultiAccessPortManager* manager = MultiAccessPortManager::instance();
    _toolBar->addActions(_holder->actionGroup()->actions());
    for (QAction* action : _holder->actionGroup()->actions())
    {
        if (action->isSeparator())
            continue;
        if (QWidget* button = _toolBar->widgetForAction(action))
        {
            button->setObjectName(BUTTON_NAME);
            bool open = false;
            try
            {
                // If the question fails, open stays false: the port is shown as closed and the
                // remaining buttons still get their property.
                open = manager->isOpen(action->data().toInt());
            }
            catch (...)
            {
                mek::logCaught("mek.lumora.access.AccessPortSelectBar", "Asking whether a listed port is open");
            }
            button->setProperty(IS_OPEN_PROPERTY, open);
        }
    }
}

// With two scan jobs the manager reports 0, 50 and 100: 0 disables the bar, 50 changes nothing and
// 100 enables it.
void AccessPortSelectBar::onScan(int progress)
{
    if (progress == 0)
        setEnabled(false);
    else if (progress == 100)
        setEnabled(true);
}

void AccessPortSelectBar::onOpened(int portId, bool isOpen)
{
    if (!_holder)
        return;
    try
    {
        for (QAction* action : _holder->actionGroup()->actions())
        {
            // Separators carry no data, which would read as port id 0, so they are sorted out
            // before the ids are compared.
            if (action->isSeparator() || action->data().toInt() != portId)
                continue;
            if (QWidget* button = _toolBar->widgetForAction(action))
            {
                button->setProperty(IS_OPEN_PROPERTY, isOpen);
                repolish(button);
            }
        }
    }
    catch (...)
    {
        // A port also opens and closes by itself: told once no other box is open.
        const QString text = currentExceptionMessage();
        // The text was fetched inside the handler because the exception is no longer current when
        // the posted box opens.
        BoxQueue::post(this, [this, text] {
            QMessageBox::warning(this, QCoreApplication::translate("LanguageTranslation", "Exception"), text);
        });
    }
}

AccessPortSelectButton::AccessPortSelectButton(QWidget* parent)
    : QToolButton(parent), _holder(new AccessPortSelectHolder(this)), _menu(new QMenu(this))
{
    setPopupMode(QToolButton::InstantPopup);
    setMenu(_menu);
    MultiAccessPortManager* manager = MultiAccessPortManager::instance();
    connect(manager, &MultiAccessPortManager::scanProgress, this, &AccessPortSelectButton::onScan);
    // Connected ahead of the forwarding below, so the menu is already rebuilt when listeners of
    // the button's own changed() run.
    connect(_holder, QOverload<>::of(&AccessPortSelectHolder::changed), this, &AccessPortSelectButton::updateMenu);
    connect(_holder, QOverload<>::of(&AccessPortSelectHolder::changed), this,
        QOverload<>::of(&AccessPortSelectButton::changed));
    connect(_holder, QOverload<ConnectorPtr>::of(&AccessPortSelectHolder::changed), this,
        QOverload<ConnectorPtr>::of(&AccessPortSelectButton::changed));
    connect(_holder, &AccessPortSelectHolder::opened, this, &AccessPortSelectButton::opened);
    updateMenu();
}

AccessPortSelectButton::~AccessPortSelectButton() = default;

void AccessPortSelectButton::setExclusive(bool exclusive, bool openPortsOnly)
{
    _holder->setExclusive(exclusive, openPortsOnly);
}

void AccessPortSelectButton::updateMenu()
{
    setEnabled(false);
    // Deletes the separator, which the menu owns, but not the holder's actions, which have other
    // parents and are added again below.
    _menu->clear();
    // An exclusive holder allows one port at a time, so the entries that act on all ports are left
    // out.
    if (!_holder->isExclusive())
    {
        _menu->addAction(_holder->autoSelectAction());
        _menu->addAction(_holder->selectAllAction());
        _menu->addAction(_holder->deselectAllAction());
        _menu->addSeparator();
    }
    _menu->addActions(_holder->actionGroup()->actions());
    setEnabled(true);
}

void AccessPortSelectButton::onScan(int progress)
{
    if (progress == 0)
        setEnabled(false);
    else if (progress == 100)
        setEnabled(true);
}

} // namespace mek

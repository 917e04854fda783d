/*
 * Builds the widget tree of a link document and gives it its texts. One pass creates each widget
 * under its parent, names it, places it in a layout and keeps the pointers that the rest of the
 * document needs. The result is a vertical splitter with the control row and link view above and
 * the dock below. Texts are set in a separate pass that ends the build and can be repeated alone,
 * because it creates nothing.
 */
#include "link/LinkDialogForm.h"

#include "link/LinkTableView.h"

#include "widgets/KnxAddressSmallWidget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the pointer with its concrete type, so a widget or layout can be created, named and
// stored in one expression.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace

// Expects a document without a layout, since Qt refuses a second one on the same widget.
void LinkDialogForm::setupUi(QWidget* document)
{
    document->setObjectName("LinkDialog");
    document->resize(971, 476);
    auto* outer = named(new QVBoxLayout(document), "verticalLayout_2");
    splitter = named(new QSplitter(Qt::Vertical, document), "splitter");
    splitter->setChildrenCollapsible(false);
    outer->addWidget(splitter);

    // A QSplitter takes its child widgets as panes in the order they are created, so this one
    // becomes the upper pane and the dock, created later, the lower.
    auto* layoutWidget = named(new QWidget(splitter), "layoutWidget");
    auto* column = named(new QVBoxLayout(layoutWidget), "verticalLayout_3");
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = named(new QHBoxLayout, "horizontalLayout_3");
    column->addLayout(row);

    addressBox = named(new QGroupBox(layoutWidget), "groupBox");
    addressBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* addressRow = named(new QHBoxLayout(addressBox), "horizontalLayout");
    address = named(new mek::KnxAddressSmallWidget(addressBox), "address");
    QSizePolicy stretch(QSizePolicy::Preferred, QSizePolicy::Preferred);
    stretch.setHorizontalStretch(1);
    address->setSizePolicy(stretch);
    // 75 pixels, or what the address needs to show every digit in the font in use.
    const int addressWidth = qMax(75, address->minimumSizeHint().width());
    // Equal minimum and maximum fix the width, whatever the stretch above says: a hint of 60 gives
    // 75, a hint of 90 gives 90.
    address->setMinimumWidth(addressWidth);
    address->setMaximumWidth(addressWidth);
    addressFormat = named(new QComboBox(addressBox), "addressFormat");
    addressRead = named(new QPushButton(addressBox), "addressRead");
    addressRow->addWidget(address);
    addressRow->addWidget(addressFormat);
    addressRow->addWidget(addressRead);
    row->addWidget(addressBox);

    sessionBox = named(new QGroupBox(layoutWidget), "groupBox_2");
    auto* sessionRow = named(new QHBoxLayout(sessionBox), "horizontalLayout_2");
    // Holds the addresses of the members, so the loop can fill them. Both arrays must keep the
    // same order and length as the loop's count, or a button gets another's name and a by-name
    // slot such as on_startSession_clicked answers the wrong one.
    QToolButton** buttons[] = {&startSession, &stopSession, &remoteControl, &configureBaseID, &write, &refresh};
    const char* names[] = {"startSession", "stopSession", "remoteControl", "configureBaseID", "write", "refresh"};
    for (std::size_t i = 0; i < 6; ++i)
    {
        *buttons[i] = named(new QToolButton(sessionBox), names[i]);
        (*buttons[i])->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        sessionRow->addWidget(*buttons[i]);
    }
    row->addWidget(sessionBox);

    nameBox = named(new QGroupBox(layoutWidget), "groupBox_4");
    auto* nameColumn = named(new QVBoxLayout(nameBox), "verticalLayout");
    deviceName = named(new QLineEdit(nameBox), "deviceName");
    deviceName->setReadOnly(true);
    deviceName->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    nameColumn->addWidget(deviceName);
    row->addWidget(nameBox);

    busMonitorBox = named(new QGroupBox(layoutWidget), "groupBox_3");
    auto* grid = named(new QGridLayout(busMonitorBox), "gridLayout");
    toggleBusMonitor = named(new QPushButton(busMonitorBox), "toggleBusMonitor");
    toggleBusMonitor->setCheckable(false);
    toggleBusMonitor->setFlat(false);
    toggleBusMonitor->setDefault(false);
    toggleBusMonitor->setAutoDefault(false);
    grid->addWidget(toggleBusMonitor, 0, 0);
    row->addWidget(busMonitorBox);
    // Takes up the spare width, which keeps the boxes together at the left.
    row->addItem(new QSpacerItem(13, 53, QSizePolicy::Expanding, QSizePolicy::Minimum));

    linkView = named(new LinkTableView(layoutWidget), "linkView");
    linkView->setSelectionMode(QAbstractItemView::ContiguousSelection);
    column->addWidget(linkView);

    dockWidget = named(new QDockWidget(splitter), "dockWidget");
    // Floatable is left out, so the dock cannot be pulled out into a window of its own.
    dockWidget->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    // Created without a parent; setWidget on the dock takes ownership.
    dockWidgetContents = named(new QWidget, "dockWidgetContents");
    dockWidget->setWidget(dockWidgetContents);
    // Must come last: it dereferences the boxes and buttons created above.
    retranslateUi(document);
}

// Needs setupUi to have run, as the pointers are null until then.
void LinkDialogForm::retranslateUi(QWidget*)
{
    addressBox->setTitle(tr("Device Address"));
    addressRead->setText(tr("Read Learn"));
    sessionBox->setTitle(tr("Remote Device Session"));
    nameBox->setTitle(tr("Device Name"));
    busMonitorBox->setTitle(tr("Toggle Bus Monitor View"));
    toggleBusMonitor->setText(tr("Bus Monitor View"));
    struct ButtonText
    {
        QToolButton* button;
        const char* text;
        const char* tip;
    };
    // QT_TRANSLATE_NOOP only marks the literals for extraction; the lookup happens in tr below.
    // Its context must match the form's, "LinkDialog", or the text stays untranslated.
    const ButtonText texts[] = {
        {startSession, QT_TRANSLATE_NOOP("LinkDialog", "Start"), QT_TRANSLATE_NOOP("LinkDialog", "Start Remote Session")},
        {stopSession, QT_TRANSLATE_NOOP("LinkDialog", "Stop"), QT_TRANSLATE_NOOP("LinkDialog", "Stop Remote Session")},
        {remoteControl, QT_TRANSLATE_NOOP("LinkDialog", "LCD"),
            QT_TRANSLATE_NOOP("LinkDialog", "Interactive Remote Control Session")},
        {configureBaseID, QT_TRANSLATE_NOOP("LinkDialog", "id"), QT_TRANSLATE_NOOP("LinkDialog", "Manage the Base ID")},
        {write, QT_TRANSLATE_NOOP("LinkDialog", "Write"), QT_TRANSLATE_NOOP("LinkDialog", "Write All Channels")},
        {refresh, QT_TRANSLATE_NOOP("LinkDialog", "Refresh"),
            QT_TRANSLATE_NOOP("LinkDialog", "Refresh Links and Security Data")},
    };
    for (const ButtonText& text : texts)
    {
        text.button->setText(tr(text.text));
        text.button->setToolTip(tr(text.tip));
        text.button->setStatusTip(tr(text.tip));
    }
}

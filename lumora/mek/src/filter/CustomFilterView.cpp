/*
 * Edits a filter expression as free text and shows at once whether it parses. Any change of the
 * text, typed or set by setExpression, reaches on_editExpression_textChanged, which announces it
 * and then switches the icons and the error label. The text edit itself holds the expression, so
 * there is no second copy to keep in step. The constructor builds the form first, because the
 * later steps and retranslateUi use its widgets without null checks. The Keys tab is independent
 * of the parser and shows either a hint or the table of properties.
 */
#include "filter/CustomFilterView.h"

#include "filter/FilterExpression.h"
#include "filter/PlainTextEdit.h"
#include "filter/PropertiesModel.h"

#include <Poco/Exception.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace mek {

namespace {

// Looks the text up in this form's translation context. Literals passed in are wrapped in
// QT_TRANSLATE_NOOP, because the translation tools cannot find them through this helper.
QString formText(const char* text)
{
    return QCoreApplication::translate("CustomFilterView", text);
}

QLabel* iconLabel(QWidget* parent, const char* name, const char* pixmap)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedSize(24, 24);
    label->setScaledContents(true);
    label->setPixmap(QPixmap(QString::fromLatin1(pixmap)));
    return label;
}

// The help page: paragraphs without margins, examples bold and indented.
QString helpText()
{
    // The patterns are filled with a single arg() call and the results are joined by +=, so the
    // percent signs of an example such as "key like %value%" are not taken for placeholders.
    const QString paragraph = QStringLiteral("<p style=\"margin:0px;\">%1</p>");
    const QString example = QStringLiteral("<p style=\"margin:0px;\">&nbsp;&nbsp;&nbsp;&nbsp;<b>%1</b></p>");
    const QString empty = paragraph.arg(QStringLiteral("<br/>"));
    QString html = QStringLiteral("<html><body>");
    html += paragraph.arg(formText(QT_TRANSLATE_NOOP("CustomFilterView", "A filter could be a simply filter, such as")))
        + empty;
    html += example.arg(QStringLiteral("key == value")) + empty;
    html += example.arg(QStringLiteral("key in [1, 2, 3]")) + empty;
    html += example.arg(QStringLiteral("key like %value%")) + empty;
    html += paragraph.arg(formText(QT_TRANSLATE_NOOP("CustomFilterView", "Or a complex filter,"))) + empty;
    html += example.arg(QStringLiteral("key1 == value1 and key2 == value2 and key3 == value3")) + empty;
    html += paragraph.arg(formText(QT_TRANSLATE_NOOP("CustomFilterView",
                "Note, the only restriction is that an expression uses either "
                "\"and\" or \"or\" to join its terms, never both.")))
        + empty;
    html += paragraph.arg(formText(QT_TRANSLATE_NOOP("CustomFilterView", "Operators supported are:")));
    // The comparison signs are written as HTML entities, since a bare "<" would start a tag in the
    // page.
    for (const char* op : {"==", "!=", "&lt;", "&gt;", "&lt;=", "&gt;=", "in", "not_in", "like", "not_like"})
        html += example.arg(QString::fromLatin1(op));
    return html + QStringLiteral("</body></html>");
}

} // namespace

CustomFilterView::CustomFilterView(QWidget* parent)
    : AbstractDetailFilterView(parent)
{
    buildForm();
    _edit->setPlainText(QString());
    // Called by hand to give the icons and the error label their first state. The modified() it
    // emits reaches nobody, as no one can have connected to the object yet.
    on_editExpression_textChanged();  // an unchanged empty text sends no signal
    _help->viewport()->setAutoFillBackground(false);
    _properties = new PropertiesModel(this);
    _propertiesView->setModel(_properties);
    // Starts in the state without a telegram; setTelegramProperties switches between hint and
    // table later.
    _hint->show();
    _propertiesView->hide();
}

CustomFilterView::~CustomFilterView() = default;

void CustomFilterView::buildForm()
{
    // Keeps a name that was set before the form is built.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CustomFilterView"));
    resize(401, 299);

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setContentsMargins(0, 0, 0, 0);

    auto* status = new QHBoxLayout();
    status->setObjectName(QStringLiteral("horizontalLayout"));
    auto* errorColumn = new QVBoxLayout();
    errorColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    _labelError = new QLabel(this);
    _labelError->setObjectName(QStringLiteral("labelError"));
    QFont bold = _labelError->font();
    bold.setWeight(75);
    _labelError->setFont(bold);
    _labelError->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0)"));
    // Lets the user select the parser's message and copy it.
    _labelError->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::TextSelectableByMouse);
    errorColumn->addWidget(_labelError);
    status->addLayout(errorColumn);
    status->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* iconColumn = new QVBoxLayout();
    iconColumn->setObjectName(QStringLiteral("verticalLayout"));
    _labelValid = iconLabel(this, "labelValid", ":/images/accept.png");
    _labelInvalid = iconLabel(this, "labelInvalid", ":/images/error.png");
    iconColumn->addWidget(_labelValid);
    iconColumn->addWidget(_labelInvalid);
    status->addLayout(iconColumn);
    outer->addLayout(status);

    _edit = new PlainTextEdit(this);
    // connectSlotsByName finds the text edit by this name, so it must match the middle part of
    // on_editExpression_textChanged. Renaming one without the other cuts the check off from the
    // typing.
    _edit->setObjectName(QStringLiteral("editExpression"));
    _edit->setMaximumHeight(50);
    outer->addWidget(_edit);

    _tabs = new QTabWidget(this);
    _tabs->setObjectName(QStringLiteral("tabWidget"));
    _tabs->setTabShape(QTabWidget::Rounded);
    // Created without a parent; addTab below hands the page to the tab widget, which then owns it.
    _tabHelp = new QWidget();
    _tabHelp->setObjectName(QStringLiteral("tabHelp"));
    auto* helpLayout = new QVBoxLayout(_tabHelp);
    helpLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    helpLayout->setContentsMargins(0, 0, 0, 0);
    _help = new QTextEdit(_tabHelp);
    _help->setObjectName(QStringLiteral("editHelp"));
    _help->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    _help->setFrameShape(QFrame::NoFrame);
    _help->setFrameShadow(QFrame::Plain);
    _help->setReadOnly(true);
    helpLayout->addWidget(_help);
    // The title stays empty until retranslateUi sets it, so that titles are written in one place
    // for both the first build and a language change.
    _tabs->addTab(_tabHelp, QString());

    _tabKeys = new QWidget();
    _tabKeys->setObjectName(QStringLiteral("tabKeys"));
    auto* keysLayout = new QVBoxLayout(_tabKeys);
    keysLayout->setObjectName(QStringLiteral("verticalLayout_5"));
    _propertiesView = new QTableView(_tabKeys);
    _propertiesView->setObjectName(QStringLiteral("propertiesView"));
    _propertiesView->horizontalHeader()->setDefaultSectionSize(150);
    _propertiesView->horizontalHeader()->setStretchLastSection(true);
    _propertiesView->verticalHeader()->setVisible(false);
    _propertiesView->verticalHeader()->setMinimumSectionSize(20);
    _propertiesView->verticalHeader()->setDefaultSectionSize(20);
    keysLayout->addWidget(_propertiesView);
    _hint = new QLabel(_tabKeys);
    _hint->setObjectName(QStringLiteral("label"));
    _hint->setAlignment(Qt::AlignCenter);
    keysLayout->addWidget(_hint);
    _tabs->addTab(_tabKeys, QString());
    _tabs->setCurrentWidget(_tabKeys);
    outer->addWidget(_tabs);

    // Both calls belong at the end: retranslateUi touches widgets from the whole form, and
    // connectSlotsByName connects only children that already exist.
    retranslateUi();
    QMetaObject::connectSlotsByName(this);
}

void CustomFilterView::retranslateUi()
{
    setWindowTitle(formText(QT_TRANSLATE_NOOP("CustomFilterView", "Form")));
    // A hidden error label holds no message of the parser, only the placeholder.
    if (_labelError->isHidden())
        _labelError->setText(formText(QT_TRANSLATE_NOOP("CustomFilterView", "<Error>")));
    _edit->setToolTip(formText(QT_TRANSLATE_NOOP("CustomFilterView", "Filter expression")));
    _help->setDocumentTitle(formText(QT_TRANSLATE_NOOP("CustomFilterView", "Help")));
    _help->setHtml(helpText());
    // The tab is looked up by its page instead of a fixed number, so reordering the tabs does not
    // mix up the titles.
    _tabs->setTabText(_tabs->indexOf(_tabHelp), formText(QT_TRANSLATE_NOOP("CustomFilterView", "Help")));
    _tabs->setTabText(_tabs->indexOf(_tabKeys), formText(QT_TRANSLATE_NOOP("CustomFilterView", "Keys")));
    _hint->setText(formText(QT_TRANSLATE_NOOP("CustomFilterView", "select a telegram in the telegram view")));
}

void CustomFilterView::setExpression(const std::string& expression)
{
    // Changing the text triggers the check and modified() through the edit's signal, so nothing
    // else is called here.
    _edit->setPlainText(QString::fromStdString(expression));
}

std::string CustomFilterView::expression() const
{
    return _edit->toPlainText().toStdString();
}

void CustomFilterView::setTelegramProperties(const lumora::utility::PropertyCollection& properties)
{
    std::vector<std::string> keys;
    properties.getKeys(keys);
    // Hint and table share the tab and exactly one of them is visible: no keys shows the hint, one
    // key or more shows the table. The keys are fetched just for this choice.
    _hint->setVisible(keys.empty());
    _propertiesView->setVisible(!keys.empty());
    _properties->setPropertyCollection(properties);
}

void CustomFilterView::setReadOnly(bool readOnly)
{
    _edit->setReadOnly(readOnly);
}

void CustomFilterView::on_editExpression_textChanged()
{
    // Emitted before parsing, so that an invalid text is announced too and a listener can save it.
    emit modified();
    // Hidden first so that the message of an earlier error is gone when the new text parses; the
    // handler below shows the label again if it does not.
    _labelError->hide();
    try
    {
        // Called for its exceptions alone; the parsed filter is dropped.
        parseFilterExpression(expression());
        _labelValid->show();
        _labelInvalid->hide();
    }
    catch (const Poco::Exception& exception)
    {
        _labelError->setText(QString::fromStdString(exception.displayText()));
        _labelError->show();
        _labelValid->hide();
        _labelInvalid->show();
    }
}

} // namespace mek

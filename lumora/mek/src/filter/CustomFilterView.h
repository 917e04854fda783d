#ifndef Mek_Filter_CustomFilterView_INCLUDED
#define Mek_Filter_CustomFilterView_INCLUDED

#include "filter/AbstractDetailFilterView.h"

class QLabel;
class QTableView;
class QTabWidget;
class QTextEdit;

namespace mek {

class PlainTextEdit;
class PropertiesModel;

/// Detail editor of custom filters and of every type without an editor of its
/// own: the expression as free text, checked after every change (green or red
/// icon, the parser's message), with a help tab and the keys of the selected
/// telegram. Every text is saved, valid or not. GUI thread only.
class CustomFilterView : public AbstractDetailFilterView
{
    Q_OBJECT

public:
    explicit CustomFilterView(QWidget* parent = nullptr);
    ~CustomFilterView() override;

    void setExpression(const std::string& expression) override;
    std::string expression() const override;
    /// Fills the Keys tab; the hint text stays while there are no keys.
    void setTelegramProperties(const lumora::utility::PropertyCollection& properties) override;
    void setReadOnly(bool readOnly) override;

    PropertiesModel* propertiesModel() const { return _properties; }

public slots:
    void on_editExpression_textChanged();

protected:
    /// Keeps the parser's message of an invalid expression as it is.
    void retranslateUi() override;

private:
    void buildForm();

    QLabel* _labelError = nullptr;    // the form's widgets are owned by their Qt parents
    QLabel* _labelValid = nullptr;
    QLabel* _labelInvalid = nullptr;
    PlainTextEdit* _edit = nullptr;
    QTabWidget* _tabs = nullptr;
    QWidget* _tabHelp = nullptr;
    QWidget* _tabKeys = nullptr;
    QTextEdit* _help = nullptr;
    QTableView* _propertiesView = nullptr;
    QLabel* _hint = nullptr;
    PropertiesModel* _properties = nullptr;  // child object
};

} // namespace mek

#endif

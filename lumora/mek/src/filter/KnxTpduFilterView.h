#ifndef Mek_Filter_KnxTpduFilterView_INCLUDED
#define Mek_Filter_KnxTpduFilterView_INCLUDED

#include "filter/AbstractDetailFilterView.h"

#include <array>

class QRadioButton;

namespace mek {

/// Detail editor of TPDU filters: eight exclusive buttons, one per kind of
/// transport-layer packet, each standing for one fixed expression on the
/// TPDU fields. A click emits modified(). GUI thread only.
class KnxTpduFilterView : public AbstractDetailFilterView
{
    Q_OBJECT

public:
    static constexpr int ButtonCount = 8;

    explicit KnxTpduFilterView(QWidget* parent = nullptr);
    ~KnxTpduFilterView() override;

    /// Checks the button whose expression equals the text exactly, else the
    /// first ("All unnumbered data packets"); emits nothing.
    void setExpression(const std::string& expression) override;
    /// The checked button's expression; empty when none is checked.
    std::string expression() const override;

    /// The fixed expression of button i (0 to 7).
    static const std::string& buttonExpression(int i);
    QRadioButton* button(int i) const { return _buttons.at(static_cast<std::size_t>(i)); }

protected:
    void retranslateUi() override;

private:
    std::array<QRadioButton*, ButtonCount> _buttons{};  // owned by the form
};

} // namespace mek

#endif

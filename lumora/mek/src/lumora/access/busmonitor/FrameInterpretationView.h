#ifndef Mek_Busmonitor_FrameInterpretationView_INCLUDED
#define Mek_Busmonitor_FrameInterpretationView_INCLUDED

// The decoded-field tree of one telegram, built from its description (the
// property collection in which every frame describes itself): one frame item
// per telegram, one FieldItem per field below it, nested frames (transport and
// application parts, object-server items) as sub-trees. The builders are free
// operations so that each can be checked on a collection of its own.
//
// Failure mode: reading a key that must be there ("frame.size", "frame.data",
// "message_code", the object-server header fields) throws out of the building
// to the caller of setTelegramProperties; the items added before stay.

#include "core/TreeItem.h"
#include "lumora/access/busmonitor/TelegramInterpreter.h"

#include <QTreeView>

#include <string>
#include <vector>

namespace mek {

class FrameInterpretationModel;

/// Read-only tree of the decoded fields of the telegram last handed over.
/// Owns its model. GUI thread only.
class FrameInterpretationView : public QTreeView
{
    Q_OBJECT

public:
    explicit FrameInterpretationView(QWidget* parent = nullptr);
    ~FrameInterpretationView() override;

    /// Replaces the tree with the fields of the telegram and expands the frame
    /// item and its direct children. Exceptions of the building pass (the
    /// model reset is ended first).
    void setTelegramProperties(const TelegramProperties& properties);

    FrameInterpretationModel* interpretationModel() const { return _model; }

private:
    FrameInterpretationModel* _model;  // child of the view
};

/// Creates a FieldItem and appends it to parent; returns it.
TreeItem::Ptr addFieldItem(const TreeItem::Ptr& parent, const std::string& name, const std::string& raw,
    const std::string& interpreted);
/// prefix + "." + name, or name alone for an empty prefix.
std::string joinPropertyKey(const std::string& prefix, const std::string& name);

/// The tree of one telegram by its "frame.protocol"; nothing for an empty collection.
void buildFieldTree(const TelegramProperties& properties, const TreeItem::Ptr& parent);
/// "KNX cEMI" with its message code and the fields of its frame type.
void addCemiFrameItems(const TelegramProperties& properties, const TreeItem::Ptr& parent);
/// "ZEBO" with its header fields and the described service body.
void addZeboFrameItems(const TelegramProperties& properties, const TreeItem::Ptr& parent);
/// A frame item (size and data under prefix) with the fields of its frame type.
void addFrameItems(const std::string& displayName, const TelegramProperties& properties, const std::string& prefix,
    int protocol, const TreeItem::Ptr& parent);
/// One item per listed field; "#name" repeats "<i>name" by the count stored under it.
void addPropertyItems(const std::vector<std::string>& names, const FieldAttributes& attributes,
    const TelegramProperties& properties, const std::string& prefix, int protocol, const TreeItem::Ptr& parent);
/// One field: a value row, a nested frame, or nothing.
void addPropertyItem(const std::string& name, const FieldAttributes& attributes, const TelegramProperties& properties,
    const std::string& prefix, int protocol, const TreeItem::Ptr& parent);
/// The fields of a frame type, with fixed lists for "LPDU", "Busmonitor" and "Transport".
std::vector<std::string> frameFieldNames(int protocol, const std::string& frameName);
/// The raw-value text: "<n> Byte(s)" for arrays, else the value in hexadecimal
/// (display mode "hex") or decimal, followed by the field's suffix.
std::string formatFieldValue(const FieldAttributes& attributes, const std::string& name,
    const Poco::Dynamic::Var& value);

} // namespace mek

#endif

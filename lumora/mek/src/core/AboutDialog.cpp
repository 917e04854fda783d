/*
 * Builds the program's about box and writes the version onto a splash picture. The constructor
 * creates the whole layout and fills in the version line, while the icon and the description stay
 * blank until setIcon and setDescription are called. Name, version and organization are read from
 * QCoreApplication at the time of each call, so the application must set them first.
 */
#include "core/AboutDialog.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace mek {

namespace {

// The day this source file was compiled; a build that reuses its object file keeps the old date.
const char* const BUILD_DATE = __DATE__;

// Makes a new item on each call because the layout that receives it takes ownership.
QSpacerItem* horizontalSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QSpacerItem* verticalSpacer()
{
    return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutDialog");
    auto* verticalLayout4 = new QVBoxLayout(this);
    verticalLayout4->setObjectName("verticalLayout_4");

    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName("horizontalLayout");
    const QMargins margins = horizontalLayout->contentsMargins();
    horizontalLayout->setContentsMargins(margins.left(), 5, margins.right(), 15);
    auto* verticalLayout3 = new QVBoxLayout();
    verticalLayout3->setObjectName("verticalLayout_3");
    verticalLayout3->setContentsMargins(15, 0, 0, 0);
    _labelIcon = new QLabel(this);
    _labelIcon->setObjectName("labelIcon");
    // The fixed size holds the space while no icon is set and leaves room for the 80 pixel picture
    // from setIcon.
    _labelIcon->setFixedSize(100, 100);
    _labelIcon->setMargin(0);
    verticalLayout3->addWidget(_labelIcon);
    verticalLayout3->addItem(verticalSpacer());
    horizontalLayout->addLayout(verticalLayout3);
    horizontalLayout->addItem(horizontalSpacer());
    _labelProgramInfo = new QLabel(this);
    _labelProgramInfo->setObjectName("labelProgramInfo");
    _labelProgramInfo->setWordWrap(true);
    _labelProgramInfo->setOpenExternalLinks(true);
    horizontalLayout->addWidget(_labelProgramInfo);
    horizontalLayout->addItem(horizontalSpacer());
    verticalLayout4->addLayout(horizontalLayout);

    auto* line = new QFrame(this);
    line->setObjectName("line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    verticalLayout4->addWidget(line);

    auto* horizontalLayout2 = new QHBoxLayout();
    horizontalLayout2->setObjectName("horizontalLayout_2");
    auto* verticalLayout2 = new QVBoxLayout();
    verticalLayout2->setObjectName("verticalLayout_2");
    _labelVersion = new QLabel(this);
    _labelVersion->setObjectName("labelVersion");
    verticalLayout2->addWidget(_labelVersion);
    horizontalLayout2->addLayout(verticalLayout2);
    horizontalLayout2->addItem(horizontalSpacer());
    auto* verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->addItem(verticalSpacer());
    _buttonOK = new QPushButton(tr("OK"), this);
    _buttonOK->setObjectName("buttonOK");
    _buttonOK->setDefault(true);
    verticalLayout->addWidget(_buttonOK);
    horizontalLayout2->addLayout(verticalLayout);
    verticalLayout4->addLayout(horizontalLayout2);

    // OK ends the dialog through reject, so exec() returns Rejected here, just as with Escape.
    connect(_buttonOK, &QPushButton::clicked, this, &QDialog::reject);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    _labelVersion->setText(versionText());
    // The version text must be in place before this measurement, whose result becomes the lower
    // limit for resizing. A description set later is not counted in it.
    adjustSize();
    setMinimumSize(size());
}

AboutDialog::~AboutDialog() = default;

QString AboutDialog::versionText()
{
    return tr("Version: %1 (%2)").arg(QCoreApplication::applicationVersion(), QString::fromLatin1(BUILD_DATE));
}

void AboutDialog::setIcon(const QString& imagePath)
{
    const QPixmap image(imagePath);
    // Fits the picture into 80 x 80 and keeps its proportions: 400 x 200 becomes 80 x 40, and
    // smaller pictures are enlarged.
    _labelIcon->setPixmap(image.scaled(80, 80, Qt::KeepAspectRatio, Qt::FastTransformation));
}

void AboutDialog::setDescription(const QString& description)
{
    // All four values go in with one arg call, so a "%1" inside the description is not replaced
    // again. The description is inserted as rich text, so markup in it takes effect.
    _labelProgramInfo->setText(
        tr("<html><head/><body><p><span style=\" font-size:12pt; font-weight:600;\">%1</span></p>"
           "<p>%2<br/></p><p>%3</p><p><a href=\"%4\"><span style=\" text-decoration: underline; "
           "color:#0000ff;\">%4</span></a></p></body></html>")
            .arg(QCoreApplication::applicationName(), description, QCoreApplication::organizationName(),
                QCoreApplication::organizationDomain()));
}

QPixmap splashPixmap(const QString& imagePath)
{
    QPixmap pixmap(imagePath);
    // A picture that cannot be loaded comes back null, which the caller can test.
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setFont(QFont("Arial", 14, 75));
    // The point is the left end of the text's baseline: a picture 400 pixels high gets it at y =
    // 220.
    painter.drawText(QPoint(190, pixmap.height() - 180),
        QString("Version %1").arg(QCoreApplication::applicationVersion()));
    // Painting must end before the pixmap is returned, since the painter's destructor would run
    // only after the return value is formed.
    painter.end();
    return pixmap;
}

} // namespace mek

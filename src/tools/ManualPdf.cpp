// Draws the user manual from its Markdown source into a PDF with Qt's own PDF
// writer, so that the manual's text stays plain text in the repository and
// the PDF next to the program is made by the build.
//
// Usage: manual_pdf SOURCE.md OUTPUT.pdf
// Images named in the source are read relative to the source's folder and
// scaled down to the width of the page.

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace {

// Widest image in document pixels: A4 less the margins that QTextDocument::print
// leaves, at the 96 dpi of the document's layout.
constexpr double MaxImageWidth = 600.0;

/// Loads every image into the document (printing works on a copy, which
/// takes the document's resources along) and scales those wider than the
/// page down to it, keeping their proportions.
void addImages(QTextDocument& document, const QString& folder)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    {
        for (auto it = block.begin(); !it.atEnd(); ++it)
        {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QImage picture(folder + "/" + image.name());
            if (picture.isNull())
            {
                std::fprintf(stderr, "manual_pdf: cannot read the image %s\n", qPrintable(image.name()));
                std::exit(1);
            }
            document.addResource(QTextDocument::ImageResource, QUrl(image.name()), picture);
            const QSize size = picture.size();
            if (size.width() <= MaxImageWidth)
                continue;
            image.setWidth(MaxImageWidth);
            image.setHeight(MaxImageWidth * size.height() / size.width());
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The build runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: manual_pdf SOURCE.md OUTPUT.pdf\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
    {
        std::fprintf(stderr, "manual_pdf: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString folder = QFileInfo(source).absolutePath();
    QTextDocument document;
    document.setBaseUrl(QUrl::fromLocalFile(folder + "/"));
    document.setMarkdown(QString::fromUtf8(file.readAll()), QTextDocument::MarkdownDialectGitHub);
    addImages(document, folder);

    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    // The first heading is the manual's title.
    writer.setTitle(document.begin().text());
    writer.setCreator(QStringLiteral("Solvane Tool"));
    document.print(&writer);
    if (!QFileInfo(QString::fromLocal8Bit(argv[2])).size())
    {
        std::fprintf(stderr, "manual_pdf: nothing written to %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// Draws every toolbar glyph at every icon size into PNG files, and the resource list that
// compiles them into the program:
//
//     make_toolbar_icons OUTDIR        (writes OUTDIR/*.png and OUTDIR/toolbar.qrc)
//
// The build runs it (with the offscreen platform), so the program never draws its toolbar
// icons at start-up.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

#include "mainwin/ToolbarIcons.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_toolbar_icons OUTDIR\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) return 1;
    QString list;
    QTextStream qrc(&list);
    qrc << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/toolbar\">\n";
    for (const QString& tag : tq::toolbarGlyphTags())
        for (int size : tq::kToolbarIconSizes) {
            const QString name = tq::toolbarIconFile(tag, size);
            if (!tq::toolbarGlyph(tag, size).save(out.filePath(name), "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(name)));
                return 1;
            }
            qrc << "    <file>" << name << "</file>\n";
        }
    qrc << "</qresource>\n</RCC>\n";
    QFile f(out.filePath(QStringLiteral("toolbar.qrc")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(list.toUtf8()) != list.toUtf8().size())
        return 1;
    return 0;
}

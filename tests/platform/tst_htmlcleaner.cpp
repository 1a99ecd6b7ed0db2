/*
 * Checks HtmlCleaner::clean. It tests exact output for inputs with scripts, event handlers,
 * disallowed link and picture schemes, forms, embedded content, entities and broken nesting, and
 * requires that cleaning its own output changes nothing. It also sets bounds on time, length and
 * depth for about 10 MB or 100000-deep input, requires that nested tables lay out quickly once
 * cleaned, that seed event descriptions look the same in a QTextDocument before and after
 * cleaning, and that a cleaned document asks only for its http(s) pictures. The helpers render
 * HTML through QTextDocument: shown gathers text, links and pictures; RecordingDocument logs
 * resource requests; deepestNesting measures tag depth with a regex.
 */
#include "platform/HtmlCleaner.h"

#include "Sanitizers.h"
#include "SeedData.h"
#include "ServiceDatabase.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

namespace {

// What a rich-text view shows of some HTML: its text, where its links go, which pictures it asks
// for.
struct Shown
{
    QString text;
    // Link targets in document order, with consecutive repeats collapsed.
    QStringList links;
    QStringList pictures;
};

Shown shown(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    // The plain text is taken once; links and pictures are then gathered by walking every fragment
    // of every block.
    Shown result{ document.toPlainText(), {}, {} };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // Text inside one link can be split into several fragments, such as a bold word, each
            // carrying the same href. Only an href that differs from the last one appended is
            // added, so two neighbouring links to the same address also count once.
            if (format.isAnchor() && !format.anchorHref().isEmpty()
                && (result.links.isEmpty() || result.links.constLast() != format.anchorHref()))
                result.links.append(format.anchorHref());
            // An image fragment's name is the picture source the document would load.
            if (format.isImageFormat())
                result.pictures.append(format.toImageFormat().name());
        }
    }
    return result;
}

// A document that notes every resource it would load instead of loading it.
class RecordingDocument : public QTextDocument
{
public:
    QStringList asked;

protected:
    // Returns an empty QVariant, so nothing is loaded, but every requested URL is recorded
    // whatever the resource type.
    QVariant loadResource(int, const QUrl &name) override
    {
        asked.append(name.toString());
        return {};
    }
};

QStringList askedFor(const QString &html)
{
    RecordingDocument document;
    document.setHtml(html);
    // The width matches the 320-pixel canvas, so layout and drawing request the same pictures a
    // view of that width would.
    document.setTextWidth(320);
    QImage canvas(320, 480, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    document.drawContents(&painter); // pictures are asked for when laid out and drawn
    // Sorted without repeats, so comparisons do not depend on request order or on how often a
    // resource was asked for.
    document.asked.removeDuplicates();
    document.asked.sort();
    return document.asked;
}

// How deep elements (only those named `only`, if given) nest in well-formed HTML.
int deepestNesting(const QString &html, QStringView only = {})
{
    // Matches opening and closing tags with lowercase names; the first group is "/" for a closing
    // tag. Comments, doctypes and uppercase names are not counted.
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-z0-9]+)[^>]*>"));
    int depth = 0, deepest = 0;
    for (const auto &match : tag.globalMatch(html)) {
        const QString name = match.captured(2);
        // br, hr and img never close, so counting them would only raise the depth; when only is
        // given, every other name is skipped too.
        if (name == u"br" || name == u"hr" || name == u"img" || (!only.isEmpty() && name != only))
            continue;
        // For "<div><p>x</p></div>" the depth goes 1, 2, 1, 0, so the result is 2.
        depth += match.captured(1).isEmpty() ? 1 : -1;
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

} // namespace

class tst_HtmlCleaner : public QObject
{
    Q_OBJECT

private slots:
    void clean_data();
    void clean();
    void bounds_data();
    void bounds();
    void nestedTablesStayCheapToLayOut_data();
    void nestedTablesStayCheapToLayOut();
    void seedDescriptionsShowTheSame();
    void cleanedDocumentLoadsOnlyItsPictures_data();
    void cleanedDocumentLoadsOnlyItsPictures();
};

void tst_HtmlCleaner::clean_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    // Converts UTF-8 literals, so rows with CJK text and entities compare as real characters.
    auto row = [](const char *name, const char *html, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(html) << QString::fromUtf8(expected);
    };

    row("script", "<p>a<script>alert(1)</script>b</p>", "<p>ab</p>");
    row("script and title in the head",
        "<html><head><script>x()</script><title>T</title></head><body><p>a</p></body></html>",
        "<p>a</p>");
    row("iframe", "<p>x</p><iframe src=\"http://evil.example/\">fallback</iframe>", "<p>x</p>");
    row("style with url()",
        "<style>body{background:url(http://evil.example/t.png)}</style>"
        "<p style=\"background:url(http://evil.example/p.png)\">a</p>",
        "<p>a</p>");
    row("event handlers",
        "<p onclick=\"steal()\" ONMOUSEOVER=\"x()\">a</p>"
        "<img src=\"http://pic.example/a.jpg\" onerror=\"x()\">",
        "<p>a</p><img src=\"http://pic.example/a.jpg\">");
    row("javascript: link", "<a href=\"javascript:alert(1)\">go</a>", "<a>go</a>");
    // A leading space, mixed case, or a tab character reference inside the scheme still counts as
    // javascript:, so the href is dropped while the a element and its text stay.
    row("javascript: link in disguise",
        "<a href=\" JaVaScRiPt:alert(1)\">a</a><a href=\"java&#x09;script:alert(1)\">b</a>",
        "<a>a</a><a>b</a>");
    row("data: link", "<a href=\"data:text/html;base64,PHNjcmlwdD4=\">x</a>", "<a>x</a>");
    // Only absolute http, https and mailto targets are kept; relative paths, scheme-relative "//"
    // and "http:/x" without two slashes all lose their href.
    row("vbscript:, file:, relative and schemeless links",
        "<a href=\"vbscript:msgbox\">1</a><a href=\"file:///etc/passwd\">2</a>"
        "<a href=\"../event/1\">3</a><a href=\"//evil.example/x\">4</a><a href=\"http:/x\">5</a>",
        "<a>1</a><a>2</a><a>3</a><a>4</a><a>5</a>");
    // Spaces around a kept href are trimmed, and &amp; stays escaped in the output.
    row("http, https and mailto links",
        "<a href=\"http://www.velari.com/event/1/\">1</a>"
        "<a href=\" https://www.velari.com/e?a=1&amp;b=2 \">2</a>"
        "<a href=\"mailto:info@velari.com\">3</a>",
        "<a href=\"http://www.velari.com/event/1/\">1</a>"
        "<a href=\"https://www.velari.com/e?a=1&amp;b=2\">2</a>"
        "<a href=\"mailto:info@velari.com\">3</a>");
    // An img without an accepted source is removed entirely, unlike a, which keeps its text;
    // width, height with a percentage, and alt survive on the kept one.
    row("pictures only from http(s)",
        "<img src=\"data:image/png;base64,AAAA\" alt=\"d\"><img src=\"file:///etc/hostname\">"
        "<img src=\"poster.png\"><img src=\"https://pic.example/p.jpg\" width=\"100\" "
        "height=\"50%\" alt=\"海报\">",
        "<img src=\"https://pic.example/p.jpg\" width=\"100\" height=\"50%\" alt=\"海报\">");
    row("meta refresh",
        "<meta http-equiv=\"refresh\" content=\"0;url=http://evil.example/\"><p>a</p>", "<p>a</p>");
    // Form controls go together with their text. The two spaces are the ones on either side of the
    // removed input.
    row("form",
        "<form action=\"http://evil.example/\" method=\"post\"><p>Name <input name=\"n\"> "
        "<textarea>t</textarea><select><option>o</option></select><button>Send</button></p>"
        "</form>",
        "<p>Name  </p>");
    row("comments",
        "<p>a<!-- <script>x</script> -->b<!--[if IE]><script>y</script><![endif]-->c</p>",
        "<p>abc</p>");
    row("embedded content",
        "<object data=\"x.swf\"><param name=\"a\" value=\"b\">alt</object><embed src=\"x.swf\">"
        "<noscript><p>no</p></noscript><template><p>t</p></template>"
        "<svg><text>s</text></svg>ok",
        "ok");
    row("whole document",
        "<!DOCTYPE html><html><head><meta charset=\"gbk\"><link rel=\"stylesheet\" "
        "href=\"http://evil.example/x.css\"><base href=\"http://evil.example/\"></head>"
        "<body onload=\"x()\"><p>中文</p></body></html>",
        "<p>中文</p>");
    // &lt;, &gt;, &amp; and &quot; stay escaped; other named and numeric references become
    // characters, and &nbsp; becomes U+00A0.
    row("entities", "<p>&lt;b&gt; &amp; &quot;q&quot; &eacute; &#20013; &#x6587; &nbsp;</p>",
        "<p>&lt;b&gt; &amp; &quot;q&quot; é 中 文 \u00a0</p>");
    row("CJK", "<p><strong>音乐节</strong>：北京朝阳区</p>",
        "<p><strong>音乐节</strong>：北京朝阳区</p>");
    // Attribute values are decoded and then written again. In src the quote and '>' are
    // percent-encoded as %22 and %3E; in alt they become entities, so neither can end the
    // attribute.
    row("quotes in attributes stay inside them",
        "<img src=\"http://pic.example/a.jpg?x=&quot;&gt;\" "
        "alt=\"&quot;><script>alert(1)</script>\">",
        "<img src=\"http://pic.example/a.jpg?x=%22%3E\" "
        "alt=\"&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\">");
    // Unclosed p and li are closed where the next one opens, and anything still open is closed at
    // the end.
    row("unclosed tags", "<p>one<p>two<ul><li>a<li>b</ul><b>bold",
        "<p>one</p><p>two</p><ul><li>a</li><li>b</li></ul><b>bold</b>");
    // Closing b also closes the i opened inside it; the later </i> has nothing open to close, so y
    // lands outside both.
    row("mis-nested tags", "<b><i>x</b>y</i>", "<b><i>x</i></b>y");
    // Unknown elements are dropped but their text stays; wbr leaves no space behind.
    row("unknown elements keep their text",
        "<p><font color=\"red\">red</font> <blink>on</blink>, x<wbr>y</p>"
        "<article>more</article>",
        "<p>red on, xy</p>more");
    // The inner p closes the outer p and the b open inside it; the unknown font around it adds
    // nothing.
    row("unknown element between elements that close each other",
        "<p><b>x<font><p>y</p></font></b></p>", "<p><b>x</b></p><p>y</p>");
    row("prefixed names", "<p><b>x<o:p>y</o:p></b><a xlink:href=\"javascript:x\">z</a></p>",
        "<p><b>xy</b><a>z</a></p>");
    // border, bgcolor and background are dropped, and the align value is lowercased.
    row("table",
        "<table width=\"100%\" border=\"1\"><tr><th align=\"LEFT\">h</th>"
        "<td colspan=\"2\" bgcolor=\"red\" background=\"http://evil.example/b.png\">a</td>"
        "</tr></table>",
        "<table width=\"100%\"><tr><th align=\"left\">h</th><td colspan=\"2\">a</td></tr>"
        "</table>");
    // A colspan of 100000, a negative rowspan, huge or exponent sizes and an unknown align are
    // dropped rather than clamped.
    row("sizes out of bounds",
        "<table><tr><td colspan=\"100000\" rowspan=\"-1\">a</td></tr></table>"
        "<img src=\"http://pic.example/a.jpg\" width=\"99999999\" height=\"1e9\" align=\"x\">",
        "<table><tr><td>a</td></tr></table><img src=\"http://pic.example/a.jpg\">");
    row("line feeds and spaces as they were", "\n line one\n\nline two \n<p> x </p>\n",
        "\n line one\n\nline two \n<p> x </p>\n");
    row("preformatted", "<pre>  a\n   b</pre>", "<pre>  a\n   b</pre>");
    row("breaks and rules", "a<br>b<hr/>c<br/>", "a<br>b<hr>c<br>");
    // With 100 nested divs, only kMaxDepth of them are kept, but the text inside stays.
    const QString deep
            = QStringLiteral("<div>").repeated(100) + u'x' + QStringLiteral("</div>").repeated(100);
    QTest::newRow("nesting past the bound keeps its text")
            << deep
            << QStringLiteral("<div>").repeated(HtmlCleaner::kMaxDepth) + u'x'
                    + QStringLiteral("</div>").repeated(HtmlCleaner::kMaxDepth);
    row("empty", "", "");
}

void tst_HtmlCleaner::clean()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    const QString cleaned = HtmlCleaner::clean(html);
    QCOMPARE(cleaned, expected);
    // The output must be a fixed point: cleaning it again changes nothing, so every expected
    // string is itself clean.
    QCOMPARE(HtmlCleaner::clean(cleaned), cleaned);
}

void tst_HtmlCleaner::bounds_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("textStart");
    // Each repeat count divides 10 MiB by its unit's length: 13 characters, 6 UTF-8 bytes for the
    // two CJK characters, 2 and 4 characters.
    const qsizetype tenMegabytes = 10 * 1024 * 1024;
    QTest::newRow("10 MB body") << u"<p>"_qs + u"words & more "_qs.repeated(tenMegabytes / 13)
                                << u"<p>words &amp; more words"_qs;
    QTest::newRow("10 MB of CJK") << u"中文"_qs.repeated(tenMegabytes / 6) << u"中文中文"_qs;
    QTest::newRow("10 MB without markup") << u"<"_qs.repeated(tenMegabytes) << u"&lt;&lt;"_qs;
    QTest::newRow("10 MB of escapes behind an unknown element")
            << u"<font>"_qs + u"\"&"_qs.repeated(tenMegabytes / 2) << u"&quot;&amp;"_qs;
    QTest::newRow("10 MB of bare ampersands") << u"&"_qs.repeated(tenMegabytes) << u"&amp;"_qs;
    QTest::newRow("10 MB of list items behind an unknown element")
            << u"<font><ul>"_qs + u"<li>"_qs.repeated(tenMegabytes / 4) << u"<ul><li>"_qs;
    QTest::newRow("nested 100000 deep")
            << u"<div>"_qs.repeated(100000) + u"x"_qs + u"</div>"_qs.repeated(100000)
            << u"<div><div>"_qs;
    // An empty textStart matches any output, so this row checks only length, depth and time.
    QTest::newRow("unknown elements nested 100000 deep")
            << u"<font>"_qs.repeated(100000) + u"x"_qs << QString();
}

void tst_HtmlCleaner::bounds()
{
    QFETCH(QString, html);
    QFETCH(QString, textStart);
    QElapsedTimer timer;
    timer.start();
    const QString cleaned = HtmlCleaner::clean(html);
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(cleaned.startsWith(textStart), qPrintable(cleaned.left(80)));
    // Output shorter than its input shows that oversized input is cut; the next check requires
    // that the cut never splits a character.
    QVERIFY(cleaned.size() < html.size());
    QVERIFY(!cleaned.contains(QChar::ReplacementCharacter)); // cut between characters
    // The tag depth of the output must stay within kMaxDepth for every row, including the
    // 100000-deep ones.
    QVERIFY(deepestNesting(cleaned) <= HtmlCleaner::kMaxDepth);
#if defined(VELARI_ADDRESS_SANITIZED) || !defined(__OPTIMIZE__)
    qInfo("%lld ms; the 100 ms bound holds for an optimized build without sanitizers", elapsed);
#else
    QVERIFY2(elapsed < 100, qPrintable(QString::number(elapsed) + u" ms"_qs));
#endif
}

void tst_HtmlCleaner::nestedTablesStayCheapToLayOut_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    const QString table = u"<table><tr><td>"_qs;
    // Thirty tables, each opened inside the previous table's cell; cleaning must bring table
    // nesting down to kMaxTableDepth or less.
    const QString deep = table.repeated(30) + u"x"_qs + u"</td></tr></table>"_qs.repeated(30);
    QTest::newRow("30 deep") << deep << u"x"_qs;
    QTest::newRow("30 deep, twice, in a list")
            << u"<ul><li>"_qs + deep + u"<li>"_qs + deep << u"x x"_qs;
    // Eight tables left open, then cells and a row that are never closed; a, b and c must all
    // still appear.
    QTest::newRow("cells of deep tables")
            << table.repeated(8) + u"a<td>b<tr><th>c"_qs << u"a b c"_qs;
}

// Qt's layout of nested tables takes time that doubles with each level.
void tst_HtmlCleaner::nestedTablesStayCheapToLayOut()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    const QString cleaned = HtmlCleaner::clean(html);
    QVERIFY(deepestNesting(cleaned, u"table") <= HtmlCleaner::kMaxTableDepth);
    QElapsedTimer timer;
    timer.start();
    QTextDocument document;
    document.setHtml(cleaned);
    document.setTextWidth(320);
    (void)document.size();
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed()) + u" ms"_qs));
    // simplified collapses the line breaks between cells and blocks into single spaces, so "x x"
    // means both copies kept their text.
    QCOMPARE(document.toPlainText().simplified(), text);
}

void tst_HtmlCleaner::seedDescriptionsShowTheSame()
{
    QTemporaryDir directory;
    QVERIFY(directory.isValid());
    ServiceDatabase database;
    QVERIFY(database.open(directory.filePath(u"service.sqlite"_qs), true));
    QVERIFY(SeedData::seed(database, QDate(2026, 12, 16),
                           { u"client"_qs, u"secret"_qs, u"http://localhost/back"_qs }));
    QSqlQuery query = database.run(u"SELECT content FROM events"_qs);
    QVERIFY(query.isActive());
    int seen = 0;
    // Every seeded event's content must render the same text, links and pictures raw and cleaned.
    // Each must have at least one link, and more than 50 rows are required, so the link rules are
    // exercised on real descriptions.
    while (query.next()) {
        const QString content = query.value(0).toString();
        const Shown before = shown(content);
        const Shown after = shown(HtmlCleaner::clean(content));
        QCOMPARE(after.text, before.text);
        QCOMPARE(after.links, before.links);
        QCOMPARE(after.pictures, before.pictures);
        QVERIFY(!after.links.isEmpty());
        ++seen;
    }
    QVERIFY(seen > 50);
}

void tst_HtmlCleaner::cleanedDocumentLoadsOnlyItsPictures_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("asked");
    // Each row's raw HTML makes a document ask for style sheets, backgrounds or local files; after
    // cleaning, only the listed pictures may be requested.
    QTest::newRow("style sheet link")
            << u"<link rel=\"stylesheet\" type=\"text/css\" href=\"file:///etc/passwd\"><p>x</p>"_qs
            << QStringList();
    QTest::newRow("style sheet import")
            << u"<style>@import url(http://evil.example/a.css);</style><p>x</p>"_qs
            << QStringList();
    QTest::newRow("backgrounds")
            << u"<body background=\"file:///etc/hosts\"><table background=\"http://evil.example/"
               "t.png\"><tr><td background=\"cell.png\">x</td></tr></table>"
               "<p style=\"background-image:url(http://evil.example/s.png)\">s</p></body>"_qs
            << QStringList();
    // file:, relative and qrc: sources must not be requested; only the http picture stays.
    QTest::newRow("pictures from files, relative paths and resources")
            << u"<p><img src=\"file:///etc/hostname\"><img src=\"poster.png\">"
               "<img src=\"qrc:/x.png\"><img src=\"http://pic.example/ok.png\"></p>"_qs
            << QStringList{ u"http://pic.example/ok.png"_qs };
}

void tst_HtmlCleaner::cleanedDocumentLoadsOnlyItsPictures()
{
    QFETCH(QString, html);
    QFETCH(QStringList, asked);
    // The fixture does make a document load more than it should.
    QCOMPARE_NE(askedFor(html), asked);
    QCOMPARE(askedFor(HtmlCleaner::clean(html)), asked);
}

QTEST_MAIN(tst_HtmlCleaner)
#include "tst_htmlcleaner.moc"

/*
 * Tests the report Designer, which keeps text, line and rectangle objects in Objekte and labels
 * each one for the list view with its kind and a number counted per kind. It tracks the current
 * object in objektnummer and a Selektiert flag on each object. It finds objects under a click,
 * selects them with a rubber band and moves the whole selection by dragging. It writes its objects
 * as records into page 1 of a PageStore and loads records back. Each test builds its own Designer,
 * so no state carries from one test to the next.
 */
#include "core/report/designer.h"
#include "core/report/pagestore.h"
#include "core/report/reportcodec.h"

#include <QPainter>
#include <QtTest>

class TestDesigner : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numberingAfterDeletion();
    void kindsAreNumberedApart();
    void newObjectDeselectsOthers();
    void clickHits_data();
    void clickHits();
    void overlappingClickTakesLast();
    void rubberBandSelectsWholeObjectsOnly_data();
    void rubberBandSelectsWholeObjectsOnly();
    void clickOnSelectedKeepsSelectionAndDragMovesAll();
    void clickOnUnselectedSelectsOnlyIt();
    void removeBadIndexChangesNothing();
    void writeIntoPageOneAndLoadBack();
    void redrawUsesSelectionColour();
    void textIsCut();
};

// Names reuse the highest number still in use plus one, not the lowest free one. The test traces
// this through deletions.
void TestDesigner::numberingAfterDeletion()
{
    Designer d;
    d.NeuestextObjekt(10, 10, 8, 0, QStringLiteral("Sans"), QStringLiteral("a"), Qt::black, true);
    d.NeuestextObjekt(10, 40, 8, 0, QStringLiteral("Sans"), QStringLiteral("b"), Qt::black, true);
    // A list label is the kind's name followed by that kind's number, starting at 1.
    QCOMPARE(d.listEntry(0), QStringLiteral("Textobjekt 1"));
    QCOMPARE(d.listEntry(1), QStringLiteral("Textobjekt 2"));
    QCOMPARE(d.AnzahlObjekte(), 3);
    QVERIFY(d.removeObject(0));
    // Removing index 0 moves the remaining object to index 0, and it keeps its label number 2.
    QCOMPARE(d.listEntry(0), QStringLiteral("Textobjekt 2"));
    d.NeuestextObjekt(10, 70, 8, 0, QStringLiteral("Sans"), QStringLiteral("c"), Qt::black, true);
    // The new text gets 3, not the freed 1, because 2 is still the highest text number in use.
    QCOMPARE(d.listEntry(1), QStringLiteral("Textobjekt 3"));
    // New objects are appended at the end of Objekte.
    QCOMPARE(d.Objekte.at(1).Text, QStringLiteral("c"));
    // Deleting the highest frees its number again.
    d.removeObject(1);
    d.NeuestextObjekt(10, 70, 8, 0, QStringLiteral("Sans"), QStringLiteral("d"), Qt::black, true);
    QCOMPARE(d.listEntry(1), QStringLiteral("Textobjekt 3"));
}

// Each kind counts on its own: the rectangle between two lines is still number 1, and the second
// line becomes 2.
void TestDesigner::kindsAreNumberedApart()
{
    Designer d;
    d.NeuesLinienObjekt(0, 0, 10, 0, false);
    d.NeuesRechteckObjekt(0, 0, 10, 10, Qt::black, Qt::white, false);
    d.NeuesLinienObjekt(0, 0, 10, 0, false);
    QCOMPARE(d.listEntry(0), QStringLiteral("Linienobjekt 1"));
    QCOMPARE(d.listEntry(1), QStringLiteral("Rechteckobjekt 1"));
    QCOMPARE(d.listEntry(2), QStringLiteral("Linienobjekt 2"));
}

void TestDesigner::newObjectDeselectsOthers()
{
    Designer d;
    // With the last argument true the new object is selected. Every earlier object loses its flag,
    // and objektnummer points at the new index.
    d.NeuesLinienObjekt(0, 0, 10, 0, true);
    d.NeuesRechteckObjekt(5, 5, 50, 60, Qt::red, Qt::blue, true);
    QVERIFY(!d.Objekte.at(0).Selektiert);
    QVERIFY(d.Objekte.at(1).Selektiert);
    QCOMPARE(d.objektnummer, 1);
    // Extent is the difference of the corners: 50 - 5 = 45 wide and 60 - 5 = 55 high.
    QCOMPARE(d.Objekte.at(1).Breite, 45);
    QCOMPARE(d.Objekte.at(1).Hoehe, 55);
    QCOMPARE(d.Objekte.at(1).PenColor, QColor(Qt::red));
    QCOMPARE(d.Objekte.at(1).BrushColor, QColor(Qt::blue));
}

// Rows for one line object. Only the line drawn left to right is found at its midpoint. The same
// line given right to left or bottom to top has a negative extent and is expected to miss. One
// pixel beside the line also misses.
void TestDesigner::clickHits_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<int>("hit");
    QTest::newRow("left to right, on it") << QPoint(100, 100) << QPoint(300, 100) << QPoint(200, 100) << 0;
    QTest::newRow("right to left, on it") << QPoint(300, 100) << QPoint(100, 100) << QPoint(200, 100) << -1;
    QTest::newRow("upwards") << QPoint(100, 300) << QPoint(100, 100) << QPoint(100, 200) << -1;
    QTest::newRow("beside") << QPoint(100, 100) << QPoint(300, 100) << QPoint(200, 101) << -1;
}

void TestDesigner::clickHits()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QPoint, click);
    QFETCH(int, hit);
    Designer d;
    d.NeuesLinienObjekt(from.x(), from.y(), to.x(), to.y(), false);
    // ObjektGefunden gives the index of the object under the point, or -1.
    QCOMPARE(d.ObjektGefunden(click.x(), click.y()), hit);
}

// Point 75,75 lies in rectangles 0 and 1, and the later one wins. Point 25,25 lies only in 0.
// Point 200,200 lies in none, which gives -1.
void TestDesigner::overlappingClickTakesLast()
{
    Designer d;
    d.NeuesRechteckObjekt(0, 0, 100, 100, Qt::black, Qt::white, false);
    d.NeuesRechteckObjekt(50, 50, 150, 150, Qt::black, Qt::white, false);
    d.NeuesRechteckObjekt(500, 500, 600, 600, Qt::black, Qt::white, false);
    QCOMPARE(d.ObjektGefunden(75, 75), 1);
    QCOMPARE(d.ObjektGefunden(25, 25), 0);
    QCOMPARE(d.ObjektGefunden(200, 200), -1);
}

// An object counts only when its whole extent lies in the band, with edges inclusive, and the
// band's corners may come in either order. The line reaching x 400 is taken only by the band up to
// 600. A band to 360 cuts it and leaves it out.
void TestDesigner::rubberBandSelectsWholeObjectsOnly_data()
{
    QTest::addColumn<QPoint>("a");
    QTest::addColumn<QPoint>("b");
    QTest::addColumn<QList<int>>("selected");
    // Objects: 0 rectangle 100..200, 1 line 150..400 (right to left), 2 rectangle 300..350
    QTest::newRow("around the first") << QPoint(90, 90) << QPoint(210, 210) << QList<int>{0};
    QTest::newRow("drawn backwards") << QPoint(210, 210) << QPoint(90, 90) << QList<int>{0};
    QTest::newRow("cuts through the line") << QPoint(90, 90) << QPoint(360, 360) << QList<int>{0, 2};
    QTest::newRow("everything") << QPoint(0, 0) << QPoint(600, 600) << QList<int>{0, 1, 2};
    QTest::newRow("touching edges counts as inside") << QPoint(100, 100) << QPoint(200, 200) << QList<int>{0};
    // The band's left edge at 101 misses the rectangle's left side at 100, so nothing is selected.
    QTest::newRow("one unit short") << QPoint(101, 100) << QPoint(200, 200) << QList<int>{};
}

void TestDesigner::rubberBandSelectsWholeObjectsOnly()
{
    QFETCH(QPoint, a);
    QFETCH(QPoint, b);
    QFETCH(QList<int>, selected);
    Designer d;
    d.NeuesRechteckObjekt(100, 100, 200, 200, Qt::black, Qt::white, false);
    d.NeuesLinienObjekt(400, 150, 150, 150, false);
    // Object 2 starts selected and objektnummer is reset. Rows that leave it out show that
    // selectInBand also clears selections outside the band.
    d.NeuesRechteckObjekt(300, 300, 350, 350, Qt::black, Qt::white, true);
    d.objektnummer = -1;
    // selectInBand returns the indices it selected, in ascending order.
    QCOMPARE(d.selectInBand(a, b), selected);
    for (int i = 0; i < d.Objekte.size(); ++i) {
        QCOMPARE(d.Objekte.at(i).Selektiert, selected.contains(i));
        // Selected objects get SelektiertesObjekt as zcolor, and all others get black.
        QCOMPARE(d.Objekte.at(i).zcolor, selected.contains(i) ? Designer::SelektiertesObjekt : QColor(Qt::black));
    }
}

void TestDesigner::clickOnSelectedKeepsSelectionAndDragMovesAll()
{
    Designer d;
    d.NeuesRechteckObjekt(100, 100, 200, 200, Qt::black, Qt::white, false);
    d.NeuesLinienObjekt(300, 300, 400, 300, false);
    d.NeuesRechteckObjekt(500, 500, 600, 600, Qt::black, Qt::white, false);
    // The band 0..450 holds objects 0 and 1 but not the rectangle at 500..600.
    d.selectInBand(QPoint(0, 0), QPoint(450, 450));
    // MausDown tells whether a full redraw is needed. A click on an already selected object keeps
    // the whole selection.
    QVERIFY(!d.MausDown(150, 150, 0)); // already selected: no full redraw
    QVERIFY(d.Objekte.at(1).Selektiert);
    // Dragging from 150,150 to 160,170 shifts every selected object by 10,20. So 100,100 becomes
    // 110,120 and 300,300 becomes 310,320, while unselected object 2 stays put.
    d.dragTo(160, 170);
    QCOMPARE(QPoint(d.Objekte.at(0).PosX, d.Objekte.at(0).PosY), QPoint(110, 120));
    QCOMPARE(QPoint(d.Objekte.at(1).PosX, d.Objekte.at(1).PosY), QPoint(310, 320));
    QCOMPARE(QPoint(d.Objekte.at(2).PosX, d.Objekte.at(2).PosY), QPoint(500, 500));
    QCOMPARE(d.Objekte.at(1).Breite, 100); // moving keeps the extent
}

void TestDesigner::clickOnUnselectedSelectsOnlyIt()
{
    Designer d;
    d.NeuesRechteckObjekt(100, 100, 200, 200, Qt::black, Qt::white, false);
    d.NeuesRechteckObjekt(300, 300, 400, 400, Qt::black, Qt::white, false);
    d.selectInBand(QPoint(0, 0), QPoint(250, 250));
    // A click on an unselected object replaces the selection with that object alone and asks for a
    // redraw.
    QVERIFY(d.MausDown(350, 350, 1));
    QVERIFY(!d.Objekte.at(0).Selektiert);
    QVERIFY(d.Objekte.at(1).Selektiert);
    QCOMPARE(d.objektnummer, 1);
    // A click on empty space clears all flags, sets objektnummer to -1 and also asks for a redraw.
    QVERIFY(d.MausDown(5, 5, -1));
    QVERIFY(!d.Objekte.at(1).Selektiert);
    QCOMPARE(d.objektnummer, -1);
}

// removeObject rejects indices below 0 or at or past the size, returns false and leaves the list
// as it was.
void TestDesigner::removeBadIndexChangesNothing()
{
    Designer d;
    d.NeuesLinienObjekt(0, 0, 10, 0, false);
    QVERIFY(!d.removeObject(-1));
    QVERIFY(!d.removeObject(1));
    QCOMPARE(d.Objekte.size(), 1);
}

// Saves three objects into page 1, checks the records, loads them into a second Designer and saves
// again. Both saves must give the same page text.
void TestDesigner::writeIntoPageOneAndLoadBack()
{
    Designer d;
    d.NeuestextObjekt(40, 177, 12, 1, QStringLiteral("DejaVu Sans"), QStringLiteral("Stall 3"), Qt::blue, false);
    d.NeuesLinienObjekt(300, 100, 100, 120, false);
    d.NeuesRechteckObjekt(10, 20, 110, 220, Qt::red, Qt::yellow, false);
    PageStore store;
    // Page 1 already holds a line, and only three records are found afterwards, so saving replaces
    // the page instead of appending to it.
    store.PrintLine(1, 0, 0, 1, 1, 1); // replaced
    d.BerichtvorlageSpeichern(store);
    const auto recs = ReportCodec::parse(store.page(1));
    QCOMPARE(recs.size(), 3);
    QCOMPARE(recs.at(0).kind, QChar('T'));
    // A y of 177 is written as 178, because a 177 byte ends a page in the layout file.
    QCOMPARE(recs.at(0).v[1], 178); // a coordinate that would look like a page end is moved
    QCOMPARE(recs.at(0).align, QStringLiteral("L"));
    QCOMPARE(recs.at(1).kind, QChar('L'));
    QCOMPARE(recs.at(1).v[2], 100);
    QCOMPARE(recs.at(1).v[4], 1);
    QCOMPARE(recs.at(2).kind, QChar('R'));
    // Rectangle records hold the fill colour before the frame colour, both converted with
    // FarbenInt.
    QCOMPARE(recs.at(2).v[4], ReportCodec::FarbenInt(Qt::yellow)); // fill
    QCOMPARE(recs.at(2).v[5], ReportCodec::FarbenInt(Qt::red));    // frame
    QCOMPARE(recs.at(2).v[6], 1);

    Designer back;
    // Loading restarts the per-kind numbering, so the rectangle is again "Rechteckobjekt 1".
    back.loadRecords(recs, QStringLiteral("1"), 1);
    QCOMPARE(back.Objekte.size(), 3);
    QCOMPARE(back.Objekte.at(0).Text, QStringLiteral("Stall 3"));
    QCOMPARE(back.Objekte.at(0).FontColor, QColor(Qt::blue));
    QCOMPARE(back.Objekte.at(0).FontStyle, 1);
    // The line from x 300 to 100 keeps its direction as width 100 - 300 = -200.
    QCOMPARE(back.Objekte.at(1).Breite, -200);
    QCOMPARE(back.Objekte.at(2).PenColor, QColor(Qt::red));
    QCOMPARE(back.Objekte.at(2).BrushColor, QColor(Qt::yellow));
    QCOMPARE(back.listEntry(2), QStringLiteral("Rechteckobjekt 1"));
    PageStore again;
    back.BerichtvorlageSpeichern(again);
    QCOMPARE(again.page(1), store.page(1));
}

// The image starts black to show that AllesNeuZeichnen clears it to white first. An unselected
// rectangle is filled with its brush and framed with its pen. A selected one gets a white fill and
// a frame in SelektiertesObjekt.
void TestDesigner::redrawUsesSelectionColour()
{
    Designer d;
    d.NeuesRechteckObjekt(10, 10, 100, 100, Qt::red, Qt::yellow, false);
    d.NeuesRechteckObjekt(200, 10, 300, 100, Qt::red, Qt::yellow, true);
    QImage img(695, 983, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    d.AllesNeuZeichnen(p, img.size(), false);
    p.end();
    QCOMPARE(img.pixel(5, 5), qRgb(255, 255, 255)); // cleared
    QCOMPARE(img.pixel(50, 50), qRgb(255, 255, 0));
    // x 10 is the rectangle's left edge, so it shows the red pen rather than the yellow fill.
    QCOMPARE(img.pixel(10, 50), qRgb(255, 0, 0));
    QCOMPARE(img.pixel(250, 50), qRgb(255, 255, 255)); // selected: white fill
    QCOMPARE(img.pixel(200, 50), Designer::SelektiertesObjekt.rgb());
}

void TestDesigner::textIsCut()
{
    Designer d;
    // The font name has 120 characters and the text has 300.
    d.NeuestextObjekt(0, 0, 8, 0, QString(120, QChar('F')), QString(300, QChar('x')), Qt::black, false);
    // Font names are cut to 100 characters and texts to 250.
    QCOMPARE(d.Objekte.first().FontName.size(), 100);
    QCOMPARE(d.Objekte.first().Text.size(), 250);
    // Width and height are measured from the text, so 250 characters come out wider than 250.
    QVERIFY(d.Objekte.first().Breite > 250);
    QVERIFY(d.Objekte.first().Hoehe > 5);
}

QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"

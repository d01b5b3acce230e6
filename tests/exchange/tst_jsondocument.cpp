/*
 * Checks the JSON wrappers JsonDocument and JsonList by building documents with their add, update
 * and merge methods and comparing ToString against exact text. Most outputs are then parsed again
 * with nlohmann::ordered_json to confirm they are valid JSON. The slots with a _data partner run
 * once per table row. The getters slot calls each getter both in its raising form and in its
 * try-form with an out parameter, and expects the two to agree. Later slots follow ownership: a
 * wrapper handed to a parent stops owning its node but still writes into it, getList gives a
 * shared view, and getJson, getListCopy and Clone give independent copies.
 */
#include "core/exchange/jsondocument.h"

#include <QLocale>
#include <QTest>

#include <functional>

namespace {

// The message of the JsonError that f raises, or "(no error)".
QString errorOf(const std::function<void()>& f)
{
    // Only JsonError is caught and turned into text, so any other exception still leaves errorOf
    // and fails the calling slot instead of being compared as a message.
    try {
        f();
    } catch (const JsonError& e) {
        return e.text();
    }
    // A fixed sentinel lets rows that expect success be checked with the same QCOMPARE on text as
    // rows that expect a particular error.
    return QStringLiteral("(no error)");
}

// Parses text with the library directly, to prove that what we write is valid JSON.
nlohmann::ordered_json reparse(const QString& text)
{
    // toStdString hands the parser UTF-8, so umlauts and other non-ASCII text arrive as the
    // library expects; invalid text makes parse throw, which fails the slot that called reparse.
    return nlohmann::ordered_json::parse(text.toStdString());
}

} // namespace

// Each private slot is one QtTest function, run in declaration order; a slot with a matching _data
// slot runs once for every newRow of that table.
class TestJsonDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void strings_data();
    void strings();
    void doubles_data();
    void doubles();
    void integersAndBooleans();
    void dates_data();
    void dates();
    void variants_data();
    void variants();
    void getters_data();
    void getters();
    void parseFailures();
    void duplicatesAndUpdate();
    void intArrays();
    void nestedObjectStaysUsableAfterHandOver();
    void levelSurvivesParentGrowth();
    void objectInListInObject();
    void listParentRules();
    void getListIsAViewAndCopyIsNot();
    void removedNestedObjectIsDetached();
    void copiesInsteadOfCycles();
    void merge();
    void getJsonAndCloneAreCopies();
    void setObjReplacesInPlace();
    void parseLeavesParentAlone();
    void movedFromWrapperIsHarmless();
};

void TestJsonDocument::strings_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");    // ToString of {"k": value}
    // The stored column differs from value wherever a double quote is involved: for a"b the added
    // value reads back as a\"b while the text still carries a single escape. A lone backslash and
    // a tab come back unchanged.
    QTest::addColumn<QString>("stored");  // getString of the added value

    QTest::newRow("plain") << "abc" << R"({"k":"abc"})" << "abc";
    QTest::newRow("one quote") << R"(a"b)" << R"({"k":"a\"b"})" << R"(a\"b)";
    QTest::newRow("quotes at the ends") << R"("x")" << R"({"k":"\"x\""})" << R"(\"x\")";
    QTest::newRow("umlauts stay as they are") << "Grüße Ω 鸡" << R"({"k":"Grüße Ω 鸡"})" << "Grüße Ω 鸡";
    QTest::newRow("empty") << "" << R"({"k":""})" << "";
    QTest::newRow("backslash alone") << R"(a\b)" << R"({"k":"a\\b"})" << R"(a\b)";
    QTest::newRow("tab") << "a\tb" << R"({"k":"a\tb"})" << "a\tb";
}

void TestJsonDocument::strings()
{
    QFETCH(QString, value);
    QFETCH(QString, text);
    QFETCH(QString, stored);

    JsonDocument j;
    j.addString(QStringLiteral("k"), value);
    QCOMPARE(j.ToString(), text);
    // An added value reads back in its stored form, so for quote rows this is not value; the
    // parsed document below returns value itself.
    QCOMPARE(j.getString(QStringLiteral("k")), stored);
    // the text is valid JSON that carries the original value
    QCOMPARE(QString::fromStdString(reparse(j.ToString())["k"].get<std::string>()), value);
    // a parsed response gives the plain text back
    QCOMPARE(JsonDocument(j.ToString()).getString(QStringLiteral("k")), value);
}

void TestJsonDocument::doubles_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    // The rows match 15 significant digits with trailing zeros dropped: 2.0 gives "2", 1/3 gives
    // fifteen threes, and 1234.5678901234567 rounds to 1234.56789012346, which is 4 integer plus
    // 11 fractional digits.
    QTest::newRow("half") << 1.5 << "1.5";
    QTest::newRow("tenth") << 0.1 << "0.1";
    QTest::newRow("whole") << 2.0 << "2";
    QTest::newRow("negative small") << -0.001 << "-0.001";
    QTest::newRow("third: 15 digits") << 1.0 / 3.0 << "0.333333333333333";
    QTest::newRow("rounded at 15 digits") << 1234.5678901234567 << "1234.56789012346";
    // 1234 × 0.00220462 is 2.72050108 on paper; the binary product differs only far beyond the
    // 15th digit, so the rounding hides that error.
    QTest::newRow("pounds") << 1234.0 * 0.00220462 << "2.72050108";
    // 1e20 has more integer digits than the precision allows, so exponent form is expected; NaN
    // becomes the JSON literal null.
    QTest::newRow("large") << 1e20 << "1e+20";
    QTest::newRow("not a number") << qQNaN() << "null";
}

void TestJsonDocument::doubles()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // a locale with a decimal comma must not leak into the wire format
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    JsonDocument j;
    j.addDouble(QStringLiteral("d"), value);
    // The default locale is reset before any QCOMPARE, because a failing compare returns from the
    // slot and would otherwise leave the German locale set for the slots after it.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(j.ToString(), QStringLiteral("{\"d\":") + text + QLatin1Char('}'));
    // Reparsing confirms that every row, including null and 1e+20, is accepted as JSON.
    reparse(j.ToString());
}

void TestJsonDocument::integersAndBooleans()
{
    JsonDocument j;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. The exact text and the
    // getInt64 value prove the integer is kept as a 64-bit integer throughout.
    j.addInt(QStringLiteral("i"), -9007199254740993LL);
    j.addBoolean(QStringLiteral("t"), true);
    j.addBoolean(QStringLiteral("f"), false);
    j.addNull(QStringLiteral("n"));
    // Booleans are written as the numbers 1 and 0, and addNull writes a JSON null.
    QCOMPARE(j.ToString(), QStringLiteral(R"({"i":-9007199254740993,"t":1,"f":0,"n":null})"));
    QCOMPARE(j.getInt64(QStringLiteral("i")), -9007199254740993LL);
    QVERIFY(j.getBoolean(QStringLiteral("t")));
    QVERIFY(!j.getBoolean(QStringLiteral("f")));
    QVERIFY(!j.booleanExists(QStringLiteral("t"))); // stored as numbers, not JSON booleans
    // A null value still counts as present for stringExists.
    QVERIFY(j.stringExists(QStringLiteral("n")));
    QVERIFY(j.isNull(QStringLiteral("n")));
    QVERIFY(!j.isNull(QStringLiteral("i")));
}

void TestJsonDocument::dates_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::newRow("date") << "date" << "2024-03-05";
    QTest::newRow("mysql") << "mysql" << "2024-03-05 04:07:09";
    QTest::newRow("de") << "de" << "05.03.2024 04:07:09";
    // The UTC variant neither converts to UTC nor appends a zone, so it differs from the date-time
    // rows only in its layout.
    QTest::newRow("utc: not converted, no zone") << "utc" << "2024-03-05T04:07:09";
}

void TestJsonDocument::dates()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    // The +5 h offset would turn 04:07:09 on 5 March into 23:07:09 on 4 March in UTC. Every row
    // expects 5 March 04:07:09, so only the wall-clock fields are used.
    const QDateTime dt(QDate(2024, 3, 5), QTime(4, 7, 9), Qt::OffsetFromUTC, 5 * 3600);
    JsonDocument j;
    if (how == QLatin1String("date"))
        j.addDate(QStringLiteral("d"), dt);
    else if (how == QLatin1String("mysql"))
        j.addSqlDateTime(QStringLiteral("d"), dt);
    else if (how == QLatin1String("de"))
        j.addGermanDateTime(QStringLiteral("d"), dt);
    else
        j.addDatetimeUTC(QStringLiteral("d"), dt);
    QCOMPARE(j.ToString(), QStringLiteral("{\"d\":\"") + text + QStringLiteral("\"}"));
}

void TestJsonDocument::variants_data()
{
    QTest::addColumn<QVariant>("value");
    // A leading "!" marks an expected error text; otherwise the column holds the number exactly as
    // it should appear after the key.
    QTest::addColumn<QString>("result"); // the serialised value, or the error text

    QTest::newRow("int") << QVariant(int(-7)) << "-7";
    // 4000000000 is above the int maximum of 2147483647, so this row shows an unsigned value is
    // not narrowed to int.
    QTest::newRow("uint") << QVariant(uint(4000000000u)) << "4000000000";
    // 1 << 40 is 1099511627776, which needs 64 bits.
    QTest::newRow("int64") << QVariant(qint64(1) << 40) << "1099511627776";
    QTest::newRow("short") << QVariant::fromValue(short(-3)) << "-3";
    QTest::newRow("ushort") << QVariant::fromValue(ushort(65535)) << "65535";
    QTest::newRow("uchar") << QVariant::fromValue(uchar(200)) << "200";
    QTest::newRow("schar") << QVariant::fromValue(qint8(-100)) << "-100";
    QTest::newRow("double") << QVariant(2.25) << "2.25";
    QTest::newRow("float") << QVariant(1.5f) << "1.5";
    // Text, bool and date variants are rejected, and the error text ends with the value's own text
    // form.
    QTest::newRow("text") << QVariant(QStringLiteral("x")) << "!Unbekannter Variant Typ x";
    QTest::newRow("bool") << QVariant(true) << "!Unbekannter Variant Typ true";
    QTest::newRow("date") << QVariant(QDate(2024, 1, 2)) << "!Unbekannter Variant Typ 2024-01-02";
}

void TestJsonDocument::variants()
{
    QFETCH(QVariant, value);
    QFETCH(QString, result);
    JsonDocument j;
    const QString err = errorOf([&] { j.addVariant(QStringLiteral("v"), value); });
    if (result.startsWith(QLatin1Char('!'))) {
        QCOMPARE(err, result.mid(1));
        // A rejected variant must leave no partial pair behind.
        QVERIFY(j.isEmpty());
    } else {
        QCOMPARE(err, QStringLiteral("(no error)"));
        QCOMPARE(j.ToString(), QStringLiteral("{\"v\":") + result + QLatin1Char('}'));
    }
}

void TestJsonDocument::getters_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QString>("result"); // the value as text, or "!" + the error

    // getBoolean is true for 1, "1" and JSON true, and false for 2 and JSON false. Non-numeric
    // text fails with the getInteger message, so the value is read through the integer conversion.
    QTest::newRow("bool from 1") << R"({"k":1})" << "getBoolean" << "true";
    QTest::newRow("bool from 2") << R"({"k":2})" << "getBoolean" << "false";
    QTest::newRow("bool from text 1") << R"({"k":"1"})" << "getBoolean" << "true";
    QTest::newRow("bool from true") << R"({"k":true})" << "getBoolean" << "true";
    QTest::newRow("bool from false") << R"({"k":false})" << "getBoolean" << "false";
    QTest::newRow("bool absent") << R"({"j":1})" << "getBoolean" << "!Unbekannter Key k";
    QTest::newRow("bool from text") << R"({"k":"ja"})" << "getBoolean" << "!Fehlermeldung getInteger k";
    // For the integer getters a JSON boolean counts as an absent key, while null and unconvertible
    // text give the conversion message instead.
    QTest::newRow("int from true") << R"({"k":true})" << "getInteger" << "!Unbekannter Key k";
    QTest::newRow("int from null") << R"({"k":null})" << "getInteger" << "!Fehlermeldung getInteger k";
    QTest::newRow("int from text") << R"({"k":"42"})" << "getInteger" << "42";
    QTest::newRow("int from bad text") << R"({"k":"4x"})" << "getInteger" << "!Fehlermeldung getInteger k";
    QTest::newRow("int from fraction") << R"({"k":1.5})" << "getInteger" << "!Fehlermeldung getInteger k";
    // 3000000000 exceeds the int maximum of 2147483647, so getInteger fails on it while getInt64
    // in the next row returns it.
    QTest::newRow("int too big") << R"({"k":3000000000})" << "getInteger" << "!Fehlermeldung getInteger k";
    QTest::newRow("int64 big") << R"({"k":3000000000})" << "getInt64" << "3000000000";
    QTest::newRow("int64 from object") << R"({"k":{}})" << "getInt64" << "!Unbekannter Key k";
    QTest::newRow("int64 from null") << R"({"k":null})" << "getInt64" << "!Fehlermeldung getInteger k";
    // getString renders numbers and null as text but treats arrays and booleans as absent keys.
    QTest::newRow("string from number") << R"({"k":12})" << "getString" << "12";
    QTest::newRow("string from null") << R"({"k":null})" << "getString" << "null";
    QTest::newRow("string from array") << R"({"k":[1]})" << "getString" << "!Unbekannter Key k";
    QTest::newRow("string from bool") << R"({"k":false})" << "getString" << "!Unbekannter Key k";
    QTest::newRow("double from number") << R"({"k":2.5})" << "getDouble" << "2.5";
    QTest::newRow("double from text") << R"({"k":"2.5"})" << "getDouble" << "2.5";
    QTest::newRow("double from bad text") << R"({"k":"x"})" << "getDouble" << "!Fehlermeldung getDouble k";
    QTest::newRow("double from null") << R"({"k":null})" << "getDouble" << "!Fehlermeldung getDouble k";
    QTest::newRow("double absent") << R"({})" << "getDouble" << "!Unbekannter Key k";
    QTest::newRow("null") << R"({"k":null})" << "isNull" << "true";
    QTest::newRow("not null") << R"({"k":0})" << "isNull" << "false";
    QTest::newRow("null absent") << R"({})" << "isNull" << "!Unbekannter Key k";
    QTest::newRow("datetime") << R"({"k":"2024-03-05 14:07:31"})" << "getDatetimeMysql" << "2024-03-05T14:07:31";
    QTest::newRow("date alone") << R"({"k":"2024-03-05"})" << "getDatetimeMysql" << "2024-03-05T00:00:00";
    // 1899-12-30 00:00:00 is the earliest accepted moment; one second earlier is rejected like
    // text that is not a date at all.
    QTest::newRow("first day") << R"({"k":"1899-12-30 00:00:00"})" << "getDatetimeMysql" << "1899-12-30T00:00:00";
    QTest::newRow("before first day") << R"({"k":"1899-12-29 23:59:59"})" << "getDatetimeMysql"
                                       << "!Fehlermeldung getDatetimeMysql k";
    // The German dotted date layout is not accepted by the SQL date-time reader.
    QTest::newRow("not a date") << R"({"k":"05.03.2024"})" << "getDatetimeMysql" << "!Fehlermeldung getDatetimeMysql k";
    QTest::newRow("date absent") << R"({})" << "getDatetimeMysql" << "!Unbekannter Key k";
    QTest::newRow("json absent") << R"({"k":1})" << "getJson" << "!Unbekannter Key k";
    // A nested object comes back as text with its inner escapes intact.
    QTest::newRow("json") << R"({"k":{"a":"q\"x"}})" << "getJson" << R"({"a":"q\"x"})";
    QTest::newRow("list from object") << R"({"k":{}})" << "getList" << "!Unbekannte Liste k";
    QTest::newRow("list") << R"({"k":[1,"a"]})" << "getList" << R"([1,"a"])";
}

void TestJsonDocument::getters()
{
    QFETCH(QString, json);
    QFETCH(QString, getter);
    QFETCH(QString, result);
    const QString k = QStringLiteral("k");
    // Every row's text is a JSON object, so a failure later comes from the getter and never from
    // parsing.
    JsonDocument j(json);
    QVERIFY(j.hasObject());

    QString value;
    bool tryOk = false;
    QString tryValue;
    // Both forms run inside one errorOf call, the try-form first. Because the try-forms do not
    // raise, err always comes from the raising call that follows.
    const QString err = errorOf([&] {
        if (getter == QLatin1String("getBoolean")) {
            bool b = false;
            tryOk = j.getBoolean(k, b);
            tryValue = b ? QStringLiteral("true") : QStringLiteral("false");
            value = j.getBoolean(k) ? QStringLiteral("true") : QStringLiteral("false");
        } else if (getter == QLatin1String("getInteger")) {
            // The out parameters start at -1 so that a try-form that fails without writing leaves
            // a visible value.
            int i = -1;
            tryOk = j.getInteger(k, i);
            tryValue = QString::number(i);
            value = QString::number(j.getInteger(k));
        } else if (getter == QLatin1String("getInt64")) {
            qint64 i = -1;
            tryOk = j.getInt64(k, i);
            tryValue = QString::number(i);
            value = QString::number(j.getInt64(k));
        } else if (getter == QLatin1String("getString")) {
            tryOk = j.getString(k, tryValue);
            value = j.getString(k);
        } else if (getter == QLatin1String("getDouble")) {
            double d = -1;
            tryOk = j.getDouble(k, d);
            tryValue = QString::number(d);
            value = QString::number(j.getDouble(k));
            float f = -1;
            // getFloat must succeed exactly when getDouble does. On success its value, widened
            // back to double, must print the same, which holds for the exactly representable 2.5.
            QCOMPARE(j.getFloat(k, f), tryOk);
            if (tryOk)
                QCOMPARE(QString::number(double(f)), tryValue);
        } else if (getter == QLatin1String("isNull")) {
            // isNull and getSqlDateTime have no try-form here, so tryOk and tryValue are filled by
            // hand to pass the shared checks below.
            tryOk = true;
            value = j.isNull(k) ? QStringLiteral("true") : QStringLiteral("false");
            tryValue = value;
        } else if (getter == QLatin1String("getDatetimeMysql")) {
            tryOk = true;
            value = j.getSqlDateTime(k).toString(Qt::ISODate);
            tryValue = value;
        } else if (getter == QLatin1String("getJson")) {
            JsonDocument out;
            tryOk = j.getJson(k, out);
            tryValue = out.ToString();
            value = j.getJson(k).ToString();
        } else if (getter == QLatin1String("getList")) {
            JsonList out;
            tryOk = j.getList(k, out);
            tryValue = out.ToString();
            value = j.getList(k).ToString();
        } else {
            QFAIL("unknown getter in the table");
        }
    });
    if (result.startsWith(QLatin1Char('!'))) {
        // mid(1) strips the "!" marker before comparing with the caught text.
        QCOMPARE(err, result.mid(1));
        // the try-forms never raise and report the failure instead
        if (getter != QLatin1String("isNull") && getter != QLatin1String("getDatetimeMysql"))
            QVERIFY(!tryOk);
    } else {
        QCOMPARE(err, QStringLiteral("(no error)"));
        QCOMPARE(value, result);
        // On success the raising and try forms must both succeed and give the same text as the
        // table.
        QVERIFY(tryOk);
        QCOMPARE(tryValue, result);
    }
}

void TestJsonDocument::parseFailures()
{
    // an empty text as constructor argument is an empty object
    QCOMPARE(JsonDocument(QString()).ToString(), QStringLiteral("{}"));

    // an empty or broken response leaves no object: every getter fails as for an absent key
    for (const QString& text : {QString(), QStringLiteral("{\"Result\":"), QStringLiteral("<html>")}) {
        JsonDocument r;
        r.addInt(QStringLiteral("Result"), 1);
        // r holds a pair before parse, so every check below proves that a failed parse drops the
        // old object instead of keeping it; none of these three texts raises.
        r.parse(text);
        QVERIFY(!r.hasObject());
        QCOMPARE(errorOf([&] { r.getInteger(QStringLiteral("Result")); }), QStringLiteral("Unbekannter Key Result"));
        QCOMPARE(errorOf([&] { r.getBoolean(QStringLiteral("success")); }), QStringLiteral("Unbekannter Key success"));
        QVERIFY(!r.stringExists(QStringLiteral("Result")));
        QVERIFY(r.isEmpty());
        // Without an object ToString gives an empty string, not "{}".
        QCOMPARE(r.ToString(), QString());
        // Adding to a document without an object raises rather than silently creating a new one.
        QCOMPARE(errorOf([&] { r.addInt(QStringLiteral("x"), 1); }), QStringLiteral("Kein JSON-Objekt"));
    }

    // valid JSON that is not an object
    JsonDocument a;
    // Unlike the broken texts above, valid JSON that is an array makes parse raise, and it still
    // leaves no object.
    QCOMPARE(errorOf([&] { a.parse(QStringLiteral("[1,2]")); }), QStringLiteral("Invalid class typecast"));
    QVERIFY(!a.hasObject());

    // a valid response with non-ASCII text
    JsonDocument u(QStringLiteral(R"({"error":"Gerät unbekannt"})"));
    QCOMPARE(u.getString(QStringLiteral("error")), QStringLiteral("Gerät unbekannt"));
}

void TestJsonDocument::duplicatesAndUpdate()
{
    JsonDocument j;
    j.addInt(QStringLiteral("a"), 1);
    j.addInt(QStringLiteral("b"), 2);
    j.addInt(QStringLiteral("a"), 3); // a second pair, not a replacement
    QCOMPARE(j.ToString(), QStringLiteral(R"({"a":1,"b":2,"a":3})"));
    // With two "a" pairs the getter returns the first one's value.
    QCOMPARE(j.getInteger(QStringLiteral("a")), 1);
    QCOMPARE(j.getKeys(), QStringList({"a", "b", "a"}));

    // An update removes the existing pair and appends the new one at the end, so b moves from the
    // middle to the last place.
    j.updateInt(QStringLiteral("b"), 5);
    QCOMPARE(j.ToString(), QStringLiteral(R"({"a":1,"a":3,"b":5})"));
    // Only the first "a" pair, the one holding 1, is removed; the later "a":3 stays and the new
    // value is appended.
    j.updateString(QStringLiteral("a"), QStringLiteral("x\"y"));
    QCOMPARE(j.ToString(), QStringLiteral(R"({"a":3,"b":5,"a":"x\"y"})"));
    // An update of an absent key simply appends, with true written as 1.
    j.updateBoolean(QStringLiteral("new"), true);
    QCOMPARE(j.ToString(), QStringLiteral(R"({"a":3,"b":5,"a":"x\"y","new":1})"));
}

void TestJsonDocument::intArrays()
{
    JsonDocument j;
    // The first call creates the array where the key first appears; later calls for the same key
    // append to it even when other pairs came in between.
    j.addIntToArray(QStringLiteral("ids"), 4);
    j.addString(QStringLiteral("s"), QStringLiteral("t"));
    j.addIntToArray(QStringLiteral("ids"), 9);
    j.addIntArray(QStringLiteral("more"), {1, -2});
    j.addStringArray(QStringLiteral("names"), {QStringLiteral("a\"b"), QStringLiteral("ü")});
    QCOMPARE(j.ToString(), QStringLiteral(R"({"ids":[4,9],"s":"t","more":[1,-2],"names":["a\"b","ü"]})"));
    QVERIFY(j.listExists(QStringLiteral("ids")));
    QVERIFY(!j.listExists(QStringLiteral("s")));
    // A key that already holds a non-array value is refused instead of being turned into an array.
    QCOMPARE(errorOf([&] { j.addIntToArray(QStringLiteral("s"), 1); }), QStringLiteral("Fehlermeldung addIntToArray"));
    QCOMPARE(reparse(j.ToString())["names"][0].get<std::string>(), std::string("a\"b"));
}

void TestJsonDocument::nestedObjectStaysUsableAfterHandOver()
{
    JsonDocument root;
    root.addInt(QStringLiteral("a"), 1);
    {
        JsonDocument child;
        child.addString(QStringLiteral("x"), QStringLiteral("y"));
        // Handing child to root moves its node into root; child's wrapper stops owning it.
        root.addJson(QStringLiteral("c"), child);
        QVERIFY(!child.owns());
        child.addInt(QStringLiteral("late"), 7); // still adds to the node now inside root
    } // the wrapper goes; the node stays with root
    root.addInt(QStringLiteral("z"), 2);
    // The pair added through child after the hand-over sits inside "c", between the pairs root had
    // before and after.
    QCOMPARE(root.ToString(), QStringLiteral(R"({"a":1,"c":{"x":"y","late":7},"z":2})"));
    QVERIFY(root.jsonExists(QStringLiteral("c")));
    QVERIFY(root.owns());
}

void TestJsonDocument::levelSurvivesParentGrowth()
{
    JsonDocument root;
    // newLevel adds an empty nested object under the key and returns a wrapper that does not own
    // it.
    JsonDocument level = root.newLevel(QStringLiteral("lvl"));
    QVERIFY(!level.owns());
    // enough pairs after it that the parent's storage is reallocated several times
    for (int i = 0; i < 1000; ++i)
        root.addInt(QStringLiteral("k%1").arg(i), i);
    level.addInt(QStringLiteral("inner"), 42);
    // deeper sits two levels down, and its parent level then grows by another 100 pairs before
    // deeper is written to.
    JsonDocument deeper = level.newLevel(QStringLiteral("d"));
    for (int i = 0; i < 100; ++i)
        level.addInt(QStringLiteral("m%1").arg(i), i);
    deeper.addString(QStringLiteral("s"), QStringLiteral("ok"));

    const auto v = reparse(root.ToString());
    QCOMPARE(v["lvl"]["inner"].get<int>(), 42);
    QCOMPARE(v["lvl"]["d"]["s"].get<std::string>(), std::string("ok"));
    // 1001 is the "lvl" pair plus the 1000 pairs k0 to k999.
    QCOMPARE(v.size(), std::size_t(1001));
}

void TestJsonDocument::objectInListInObject()
{
    JsonList list;
    JsonDocument a;
    a.addInt(QStringLiteral("n"), 1);
    // Adding a to the list takes its node; a no longer owns it but keeps writing into the list
    // element.
    list.add(a);
    QVERIFY(!a.owns());
    JsonDocument b;
    b.addInt(QStringLiteral("n"), 2);
    // addToList does the same from the element's side, appending b after a.
    b.addToList(list);
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.ToString(), QStringLiteral(R"([{"n":1},{"n":2}])"));

    JsonDocument root;
    // Adding the list to root moves its array under "l"; list becomes a non-owning wrapper whose
    // parent is root.
    root.addList(QStringLiteral("l"), list);
    QVERIFY(!list.owns());
    QVERIFY(list.hasParent());
    QCOMPARE(list.getParent().ToString(), root.ToString());

    // every wrapper still reaches its node through the new owner
    a.addString(QStringLiteral("late"), QStringLiteral("q\""));
    JsonDocument c;
    c.addInt(QStringLiteral("n"), 3);
    list.add(c);
    QCOMPARE(root.ToString(), QStringLiteral(R"({"l":[{"n":1,"late":"q\""},{"n":2},{"n":3}]})"));
}

void TestJsonDocument::listParentRules()
{
    JsonDocument root;
    JsonList list;
    root.addList(QStringLiteral("first"), list);
    JsonDocument other;
    // A list that already has a parent is refused, and the refused call leaves other unchanged.
    QCOMPARE(errorOf([&] { other.addList(QStringLiteral("again"), list); }),
             QStringLiteral("Liste kann nicht hinzugefügt werden! again"));
    QCOMPARE(other.ToString(), QStringLiteral("{}"));

    // A view from getList also has a parent, so it is refused in the same way.
    JsonList view = root.getList(QStringLiteral("first"));
    QCOMPARE(errorOf([&] { other.addList(QStringLiteral("v"), view); }),
             QStringLiteral("Liste kann nicht hinzugefügt werden! v"));

    JsonList free;
    QVERIFY(!free.hasParent());
    // getParent of a list without a parent gives a wrapper without an object.
    QVERIFY(!free.getParent().hasObject());
}

void TestJsonDocument::getListIsAViewAndCopyIsNot()
{
    JsonDocument root(QStringLiteral(R"({"l":[{"a":1}],"x":0})"));
    JsonList view = root.getList(QStringLiteral("l"));
    QVERIFY(!view.owns());
    QVERIFY(view.hasParent());
    JsonDocument added;
    added.addInt(QStringLiteral("b"), 2);
    view.add(added);
    // item(0) returns a wrapper onto the element inside root, so the new pair lands in root's
    // text.
    view.item(0).addInt(QStringLiteral("c"), 3);
    QCOMPARE(root.ToString(), QStringLiteral(R"({"l":[{"a":1,"c":3},{"b":2}],"x":0})"));

    JsonList copy = root.getListCopy(QStringLiteral("l"));
    QVERIFY(copy.owns());
    QVERIFY(!copy.hasParent());
    // Clearing the owning copy must leave root's array of two elements untouched.
    copy.clear();
    QCOMPARE(copy.Count(), 0);
    QCOMPARE(root.getList(QStringLiteral("l")).Count(), 2);
    // A key whose value is not an array is refused by getListCopy with the same message as
    // getList.
    QCOMPARE(errorOf([&] { root.getListCopy(QStringLiteral("x")); }), QStringLiteral("Unbekannte Liste x"));

    // clearing the view empties the array inside root; old element wrappers lose their node
    JsonDocument first = view.item(0);
    view.clear();
    QCOMPARE(root.ToString(), QStringLiteral(R"({"l":[],"x":0})"));
    QVERIFY(!first.hasObject());
}

void TestJsonDocument::removedNestedObjectIsDetached()
{
    JsonDocument root;
    JsonDocument a = root.newLevel(QStringLiteral("a"));
    JsonDocument b = root.newLevel(QStringLiteral("b"));
    root.updateInt(QStringLiteral("a"), 1); // removes the nested object a
    QVERIFY(!a.hasObject());
    // A detached wrapper raises on writes just as a document whose parse failed.
    QCOMPARE(errorOf([&] { a.addInt(QStringLiteral("x"), 1); }), QStringLiteral("Kein JSON-Objekt"));
    b.addInt(QStringLiteral("x"), 2); // b moved one place forward and is still found
    // The update appended the new "a" pair at the end, after the remaining "b" object.
    QCOMPARE(root.ToString(), QStringLiteral(R"({"b":{"x":2},"a":1})"));
}

void TestJsonDocument::copiesInsteadOfCycles()
{
    JsonDocument root;
    root.addInt(QStringLiteral("n"), 1);
    // Adding a document to itself inserts a copy of its current content, so root stays an owner
    // and no cycle forms.
    root.addJson(QStringLiteral("self"), root);
    QVERIFY(root.owns());
    QCOMPARE(root.ToString(), QStringLiteral(R"({"n":1,"self":{"n":1}})"));

    JsonDocument level = root.newLevel(QStringLiteral("lvl"));
    level.addJson(QStringLiteral("up"), root); // an ancestor goes in as a copy
    QVERIFY(root.owns());
    // The copy under "up" was taken while lvl was still empty, so it shows "lvl":{}.
    QCOMPARE(root.ToString(), QStringLiteral(R"({"n":1,"self":{"n":1},"lvl":{"up":{"n":1,"self":{"n":1},"lvl":{}}}})"));

    // a wrapper already inside another object is copied, not taken away from it
    JsonDocument other;
    // level already sits inside root, so other receives a copy; only root sees the pair added
    // afterwards.
    other.addJson(QStringLiteral("copy"), level);
    level.addInt(QStringLiteral("after"), 1);
    QVERIFY(!other.ToString().contains(QStringLiteral("after")));
    QVERIFY(root.ToString().contains(QStringLiteral("after")));
}

void TestJsonDocument::merge()
{
    JsonDocument src(QStringLiteral(R"({"s":"x\"y","n":5,"f":1.5,"z":null,"arr":[1],"o":{"p":1}})"));
    JsonDocument dst;
    dst.addInt(QStringLiteral("first"), 0);
    // Without a key, addJson merges the source's pairs. Strings stay as they are, numbers and null
    // become text such as "5" and "null", and arrays and objects are copied.
    dst.addJson(src);
    QCOMPARE(dst.ToString(),
             QStringLiteral(R"({"first":0,"s":"x\"y","n":"5","f":"1.5","z":"null","arr":[1],"o":{"p":1}})"));
    // the copies are independent of the source
    src.getList(QStringLiteral("arr")).clear();
    QVERIFY(dst.ToString().contains(QStringLiteral("\"arr\":[1]")));

    JsonDocument withBool(QStringLiteral(R"({"a":1,"b":true})"));
    JsonDocument d2;
    // A JSON boolean in the source makes the merge raise.
    QCOMPARE(errorOf([&] { d2.addJson(withBool); }), QStringLiteral("addJson: Unbekannter Wert"));

    JsonDocument self(QStringLiteral(R"({"a":1})"));
    // Merging a document into itself appends a second "a" pair holding the text "1".
    self.addJson(self);
    QCOMPARE(self.ToString(), QStringLiteral(R"({"a":1,"a":"1"})"));
}

void TestJsonDocument::getJsonAndCloneAreCopies()
{
    JsonDocument root(QStringLiteral(R"({"o":{"p":1}})"));
    // getJson returns an owning copy, so adding to it leaves root's text unchanged.
    JsonDocument copy = root.getJson(QStringLiteral("o"));
    QVERIFY(copy.owns());
    copy.addInt(QStringLiteral("q"), 2);
    QCOMPARE(root.ToString(), QStringLiteral(R"({"o":{"p":1}})"));

    // Clone copies the whole document; writes to the clone stay out of root.
    JsonDocument clone = root.Clone();
    clone.addInt(QStringLiteral("r"), 3);
    QCOMPARE(root.ToString(), QStringLiteral(R"({"o":{"p":1}})"));
    QCOMPARE(clone.ToString(), QStringLiteral(R"({"o":{"p":1},"r":3})"));
}

void TestJsonDocument::setObjReplacesInPlace()
{
    JsonDocument root;
    JsonDocument level = root.newLevel(QStringLiteral("a"));
    JsonDocument inner = level.newLevel(QStringLiteral("old"));
    root.addInt(QStringLiteral("z"), 1);
    // setObj swaps level's content for the parsed object, and the pair keeps its place before "z"
    // in root.
    level.setObj(myjson::Value::parse(R"({"x":1})"));
    QCOMPARE(root.ToString(), QStringLiteral(R"({"a":{"x":1},"z":1})"));
    QVERIFY(!inner.hasObject()); // its object was replaced
    // Only an object can replace a document's content; an array is refused.
    QCOMPARE(errorOf([&] { level.setObj(myjson::Value::array()); }), QStringLiteral("Invalid class typecast"));

    JsonList list;
    // setArr fills a list that has no parent with the given array.
    list.setArr(myjson::Value::parse("[1,2]"));
    QCOMPARE(list.ToString(), QStringLiteral("[1,2]"));
}

void TestJsonDocument::parseLeavesParentAlone()
{
    JsonDocument root;
    JsonDocument level = root.newLevel(QStringLiteral("a"));
    level.addInt(QStringLiteral("x"), 1);
    // Parsing into a non-owning wrapper gives it a new object of its own; root keeps the content
    // it had, "x":1.
    level.parse(QStringLiteral(R"({"y":2})"));
    QVERIFY(level.owns());
    QCOMPARE(level.ToString(), QStringLiteral(R"({"y":2})"));
    QCOMPARE(root.ToString(), QStringLiteral(R"({"a":{"x":1}})"));
}

void TestJsonDocument::movedFromWrapperIsHarmless()
{
    JsonDocument a;
    a.addInt(QStringLiteral("x"), 1);
    JsonDocument b = std::move(a);
    // Moving transfers the node to b.
    QCOMPARE(b.ToString(), QStringLiteral(R"({"x":1})"));
    QVERIFY(!a.hasObject()); // NOLINT(bugprone-use-after-move): a moved-from wrapper is empty
    QCOMPARE(a.ToString(), QString());
    // A moved-from wrapper behaves like one without an object: reads report an absent key.
    QCOMPARE(errorOf([&] { a.getString(QStringLiteral("x")); }), QStringLiteral("Unbekannter Key x"));
}

// QTEST_GUILESS_MAIN runs the slots under QCoreApplication, since none of them needs widgets.
QTEST_GUILESS_MAIN(TestJsonDocument)
#include "tst_jsondocument.moc"

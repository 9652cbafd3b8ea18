// Values in the form QSettings (Qt 6, IniFormat) writes and reads. The stored texts in the
// tables are what QSettings itself wrote for those values, byte for byte.
#include <gtest/gtest.h>

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "IniText.h"
#include "IniValue.h"
#include "TempDir.h"

namespace brevix::settings {
namespace {

using namespace std::string_literals;

std::string Text(const IniValue& value) {
    std::string text;
    EXPECT_TRUE(IniValueAsText(value, text));
    return text;
}

std::vector<std::string> List(const IniValue& value) {
    std::vector<std::string> items;
    EXPECT_TRUE(IniValueAsList(value, items));
    return items;
}

struct StoredString {
    std::string value;
    std::string stored;  // as QSettings wrote it
};
const StoredString kStrings[] = {
    {"/home/用户/插件 dir", "/home/用户/插件 dir"},
    {"é€😀", "é€😀"},
    {"", ""},
    {"a,b", R"("a,b")"},
    {"semi;colon", R"("semi;colon")"},
    {"eq=ual", R"("eq=ual")"},
    {" lead", R"(" lead")"},
    {"trail ", R"("trail ")"},
    {"  ", R"("  ")"},
    {R"(a"b)", R"(a\"b)"},
    {R"("q")", R"(\"q\")"},
    {R"(a\b)", R"(a\\b)"},
    {"tab\tx", R"(tab\tx)"},
    {"new\nline", R"(new\nline)"},
    {"a\rb", R"(a\rb)"},
    {"a\x01"
     "b",
     R"(a\x1\x62)"},  // a hex digit after a hex escape is escaped too
    {"a\x1b"
     "b",
     R"(a\x1b\x62)"},
    {"a\x7f"
     "b",
     "a\x7f"
     "b"},  // DEL as it is
    {"@at", "@@at"},
    {"@", "@@"},
    {"@Invalid()", "@@Invalid()"},
    {"#hash", "#hash"},
    {"%41", "%41"},
    {"a\0b1"s, R"(@String(a\0\x62\x31))"},
    {"@x\0"s, R"(@String(@x\0))"},
};

TEST(IniFormat, StringsAreWrittenAsQSettingsWritesThemAndReadBack) {
    for (const auto& c : kStrings) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(IniStringText(c.value), c.stored);
        const IniValue read = ParseIniValue(c.stored);
        EXPECT_EQ(read.kind, IniValue::Kind::Text);
        EXPECT_EQ(Text(read), c.value);
    }
}

struct StoredList {
    std::vector<std::string> items;
    std::string stored;  // as QSettings wrote it
};
const StoredList kLists[] = {
    {{}, "@Invalid()"},
    {{"a.dll"}, "a.dll"},  // one item is written as a plain string
    {{""}, ""},
    {{"", ""}, ", "},
    {{"a.dll", "b,c.dll"}, R"(a.dll, "b,c.dll")"},
    {{"a,b.dll"}, R"("a,b.dll")"},
    {{"a, b"}, R"("a, b")"},
    {{"a", "b", "c"}, "a, b, c"},
    {{R"(x"y)", R"(b\c)", "插件.dll", "@x"}, R"(x\"y, b\\c, 插件.dll, @@x)"},
    {{"@Invalid()"}, "@@Invalid()"},
    {{" sp ", "t\tb"}, R"(" sp ", t\tb)"},
    {{"x\0"
      "9"s,
      "y"},
     R"(@String(x\0\x39), y)"},
};

TEST(IniFormat, ListsAreWrittenAsQSettingsWritesThemAndReadBack) {
    for (const auto& c : kLists) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(IniListText(c.items), c.stored);
        EXPECT_EQ(List(ParseIniValue(c.stored)), c.items);
    }
}

// Qt's own QSettings as the judge in both directions, over the tables above and over forms it
// only reads: what it writes reads back here as the same value, and what is written here it
// reads as the same value.
class QSettingsJudge {
  public:
    // What QSettings writes for `value` as the value of one key.
    std::string Written(const QVariant& value) const {
        const std::string path = NextPath();
        {
            QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
            settings.setValue("g/k", value);
            settings.sync();
            EXPECT_EQ(settings.status(), QSettings::NoError);
        }
        std::ifstream in(path, std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), {});
        const std::string start = "[g]\nk=";
        EXPECT_EQ(file.rfind(start, 0), 0u) << file;
        const size_t end = file.find('\n', start.size());
        return file.substr(start.size(), end - start.size());
    }

    // What QSettings reads from a file whose one key holds `stored`.
    QVariant Read(const std::string& stored) const {
        const std::string path = NextPath();
        std::ofstream(path, std::ios::binary) << "[g]\nk=" << stored << "\n";
        const QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
        return settings.value("g/k");
    }

  private:
    // A new file each time: QSettings keeps what it read of a path, and a file written again
    // within the same second at the same size looks unchanged to it.
    std::string NextPath() const {
        return (dir_.path() / ("judge" + std::to_string(++files_) + ".ini")).string();
    }

    test::TempDir dir_;
    mutable int files_ = 0;
};

QStringList QtList(const std::vector<std::string>& items) {
    QStringList list;
    for (const std::string& item : items) {
        list << QString::fromStdString(item);
    }
    return list;
}

std::vector<std::string> Utf8Items(const QStringList& list) {
    std::vector<std::string> items;
    for (const QString& item : list) {
        items.push_back(item.toStdString());
    }
    return items;
}

TEST(IniFormat, QSettingsReadsWhatIsWrittenAndWhatItWritesIsRead) {
    const QSettingsJudge qt;
    for (const auto& c : kStrings) {
        SCOPED_TRACE(c.stored);
        const QString value = QString::fromStdString(c.value);
        EXPECT_EQ(IniStringText(c.value), qt.Written(value));
        EXPECT_EQ(qt.Read(IniStringText(c.value)).toString(), value);
    }
    for (const auto& c : kLists) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(IniListText(c.items), qt.Written(QtList(c.items)));
        EXPECT_EQ(qt.Read(IniListText(c.items)).toStringList(), QtList(c.items));
    }
}

// Forms QSettings reads that it does not write for the values of the settings file: earlier
// Qt versions' escapes, text by hand.
TEST(IniFormat, ValuesAreReadAsQSettingsReadsThem) {
    const struct {
        std::string stored;
        IniValue::Kind kind;
        std::string text;
        std::vector<std::string> items;
        // QSettings keeps the lone surrogate in its QString, which no UTF-8 holds.
        bool loneSurrogate = false;
    } cases[] = {
        {R"(\x7528\x6237)", IniValue::Kind::Text, "用户", {"用户"}},
        {R"(\xd83d\xde00\101\q)", IniValue::Kind::Text, "😀A", {"😀A"}},
        {R"(\xd800z)", IniValue::Kind::Text, "\uFFFDz", {"\uFFFDz"}, true},
        {"  true   ", IniValue::Kind::Text, "true", {"true"}},
        {R"(  " true " )", IniValue::Kind::Text, " true ", {" true "}},
        {R"(tail \ )", IniValue::Kind::Text, "tail ", {"tail "}},
        {"a\x7f", IniValue::Kind::Text, "a\x7f", {"a\x7f"}},
        {"abc\\\ndef", IniValue::Kind::Text, "abcdef", {"abcdef"}},
        {"@@", IniValue::Kind::Text, "@", {"@"}},
        {"@foo", IniValue::Kind::Text, "@foo", {"@foo"}},
        {R"(a"b,c"d, e)", IniValue::Kind::List, "", {"ab,cd", "e"}},
        {R"( "x" , y ,)", IniValue::Kind::List, "", {"x", "y", ""}},
        {"@Invalid(),x", IniValue::Kind::List, "", {"", "x"}},
        {"@Invalid()", IniValue::Kind::Invalid, "", {}},
        {"@ByteArray(abc)", IniValue::Kind::Bytes, "abc", {}},
    };
    const QSettingsJudge qt;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const IniValue read = ParseIniValue(c.stored);
        EXPECT_EQ(read.kind, c.kind);
        EXPECT_EQ(Text(read), c.text);
        EXPECT_EQ(List(read), c.items);
        if (c.kind != IniValue::Kind::Bytes && !c.loneSurrogate) {
            EXPECT_EQ(Utf8Items(qt.Read(c.stored).toStringList()), c.items)
                << "as QSettings reads it";
        }
    }
    std::string text;
    std::vector<std::string> items;
    const IniValue stored = ParseIniValue(R"(@Variant(\0\0\0\x1\x1))");
    EXPECT_FALSE(IniValueAsText(stored, text));
    EXPECT_FALSE(IniValueAsList(stored, items));
    EXPECT_FALSE(IniValueAsList(ParseIniValue(R"(a, @Variant(\0\0\0\x1\x1))"), items));
}

TEST(IniFormat, WhatQSettingsWouldNotReadBackIsWrittenSoItReadsBackTheSame) {
    // Bytes that are no UTF-8 cannot be a QString: U+FFFD, as Qt would have made them.
    EXPECT_EQ(IniStringText("a\xff"), R"(a\xfffd)");
    EXPECT_EQ(Text(ParseIniValue(IniStringText("a\xff"))), "a\uFFFD");
}

TEST(IniText, KeysAreFoundAsQSettingsFindsThem) {
    const struct {
        const char* what;
        std::string text;
        std::string key;
        std::optional<std::string> raw;
    } cases[] = {
        {"plain", "[window]\nalwaysOnTop=true\n", "window/alwaysOnTop", "true"},
        {"spaces around", "[ window ]\n  alwaysOnTop  =  true  \n", "window/alwaysOnTop",
         "  true  "},
        {"comments", "; a\n[window]\n; b\n# c\nalwaysOnTop=true ; d\n", "window/alwaysOnTop",
         "true "},
        {"the last of two", "[w]\nk=1\n[x]\nk=2\n[w]\nk=3\n", "w/k", "3"},
        {"a line without '='", "[w]\ngarbage\nk=1\n", "w/k", "1"},
        {"general", "w\\k=1\n", "w/k", "1"},
        {"[General]", "[General]\nw\\k=1\n", "w/k", "1"},
        {"escaped names", "[pl%55gins]\nk=1\n[w]\nauto%4Coad=2\n", "w/autoLoad", "2"},
        {"escaped section", "[pl%55gins]\nk=1\n", "plUgins/k", "1"},
        {"case counts", "[Window]\nalwaysOnTop=true\n", "window/alwaysOnTop", std::nullopt},
        {"byte order mark and CRLF", "\xEF\xBB\xBF[w]\r\nk=1\r\n", "w/k", "1"},
        {"quotes over a line break", "[w]\nk=\"a\nb\"\nj=2\n", "w/k", "\"a\nb\""},
        {"a continued line", "[w]\nk=a\\\nb\nj=2\n", "w/j", "2"},
        {"'=' in quotes", "[w]\n\"a=b\"=1\n", "w/\"a=b\"", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const IniText ini(c.text);
        EXPECT_FALSE(ini.Malformed());
        const auto raw = ini.RawValue(c.key);
        EXPECT_EQ(raw ? std::optional<std::string>(*raw) : std::nullopt, c.raw);
    }
    EXPECT_TRUE(IniText("[window\nalwaysOnTop=true\n").Malformed());
}

TEST(IniText, SetChangesOnlyItsOwnLine) {
    const struct {
        const char* what;
        std::string before;
        std::string after;
    } cases[] = {
        {"in place", "; mine\n[w]\nother = x\n  k = 1 ; why\n[z]\nq=1\n",
         "; mine\n[w]\nother = x\n  k=NEW; why\n[z]\nq=1\n"},
        {"the line QSettings takes", "[w]\nk=1\n[w]\nk=2\n", "[w]\nk=1\n[w]\nk=NEW\n"},
        {"at the end of its section", "[w]\na=1 ; why\n\n[z]\nq=1\n",
         "[w]\na=1 ; why\nk=NEW\n\n[z]\nq=1\n"},
        {"after an empty section", "[w]\n[z]\nq=1", "[w]\nk=NEW\n[z]\nq=1"},
        {"a new section", "[z]\nq=1", "[z]\nq=1\n\n[w]\nk=NEW\n"},
        {"an empty file", "", "[w]\nk=NEW\n"},
        {"CRLF", "[z]\r\nq=1\r\n", "[z]\r\nq=1\r\n\r\n[w]\r\nk=NEW\r\n"},
        {"CRLF in its section", "[w]\r\na=1\r\n", "[w]\r\na=1\r\nk=NEW\r\n"},
        // A last line that would take in what follows it is closed where it ended.
        {"after a quote left open", "[z]\nq=\"a\n", "[z]\nq=\"a\n\"\n\n[w]\nk=NEW\n"},
        {"after a backslash at the very end", "[w]\na=1\\", "[w]\na=1\\\n\nk=NEW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IniText ini(c.before);
        ini.Set("w/k", "NEW");
        EXPECT_EQ(ini.Text(), c.after);
        EXPECT_EQ(ini.RawValue("w/k"), "NEW");
    }
}

}  // namespace
}  // namespace brevix::settings

// The submitter's command line: the console's 15 arguments decoded and checked.
#include "submitter/SubmitterArgs.h"

#include <gtest/gtest.h>

namespace {

// All fifteen arguments, with the optional proxy last. In the encoded ones %sb stands for a space
// and %q for a single quote, so that DEPT%sb=%sb%qHR%q decodes to DEPT = 'HR'.
QStringList valid()
{
    return {"/data/COMPANY/DEMO", "DEMO",     "ADMIN", "7",    "2", "9.7.3", "<QUERY>DEPT%sb=%sb%qHR%q",
            "O",                  "<COMPANY>", "2022", "1",    "C", "221231235959", "false", "http://proxy%sbhost:8080"};
}

TEST(SubmitterArgs, DecodesTheConsolesArguments)
{
    QString error;
    const auto a = submitter::ParseArguments(valid(), &error);
    ASSERT_TRUE(a) << error.toStdString();
    // The path is made of the first argument as folder and the second as file name, with the
    // extension added.
    EXPECT_EQ(a->databasePath(), "/data/COMPANY/DEMO/DEMO.ADD");
    EXPECT_EQ(a->logId, 7);
    EXPECT_EQ(a->selection, "DEPT = 'HR'");
    EXPECT_EQ(a->company, "");
    EXPECT_EQ(a->revision, 1);
    EXPECT_EQ(a->proxy, "http://proxy host:8080");

    // Fourteen arguments are enough: the proxy is then empty. The company's leading marker is
    // removed and the rest decoded, so a bare marker means an empty company.
    QStringList fourteen = valid();
    fourteen.removeLast();
    fourteen[8] = "<COMPANY>C%sb01";
    const auto b = submitter::ParseArguments(fourteen, &error);
    ASSERT_TRUE(b) << error.toStdString();
    EXPECT_EQ(b->proxy, "");
    EXPECT_EQ(b->company, "C 01");
}

TEST(SubmitterArgs, RefusesEachBadArgumentByNumber)
{
    // The index counts from 0 and the argument named in the error from 1, so index 3 must be
    // reported as Argument 4.
    const struct {
        int index;
        const char* value;
        const char* named;
    } cases[] = {
        {3, "0", "Argument 4"},     {3, "-2", "Argument 4"},   {3, "x", "Argument 4"},
        {7, "Z", "Argument 8"},     {7, "o", "Argument 8"},    {9, "22", "Argument 10"},
        {9, "20x2", "Argument 10"}, {10, "0", "Argument 11"},  {10, "1.5", "Argument 11"},
        {11, "X", "Argument 12"},   {12, "22123123595", "Argument 13"}, {12, "2212312359591", "Argument 13"},
        {12, "22123123595a", "Argument 13"}, {13, "True", "Argument 14"}, {13, "", "Argument 14"},
        {2, "", "Argument 3"},      {0, "", "Argument 1"},
    };
    // Each case starts from a fresh valid list, so the changed argument alone can cause the
    // refusal.
    for (const auto& c : cases) {
        QStringList args = valid();
        args[c.index] = QString::fromLatin1(c.value);
        QString error;
        EXPECT_FALSE(submitter::ParseArguments(args, &error)) << c.index << " " << c.value;
        EXPECT_TRUE(error.contains(QLatin1String(c.named))) << error.toStdString();
    }
    // Thirteen is one below the shortest valid list, and the sixteen further down are one above
    // the longest.
    QString error;
    QStringList tooFew = valid().mid(0, 13);
    EXPECT_FALSE(submitter::ParseArguments(tooFew, &error));
    EXPECT_TRUE(error.contains("got 13")) << error.toStdString();
    EXPECT_FALSE(submitter::ParseArguments(valid() << "extra", &error));
}

} // namespace

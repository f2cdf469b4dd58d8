// The file layer's looks at names: yes, no, or cannot tell - never a failed
// look taken for an absent name - and a rename proven by what the folder
// then shows.
#include "platform/files/looks.h"

#include "support/iofaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

class FileLooks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QString At(const char* name) const { return tmp.path() + QLatin1Char('/') + QLatin1String(name); }
    void Touch(const char* name) const
    {
        QFile f(At(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("bytes");
    }
    QTemporaryDir tmp;
};

const char* AnswerText(const DiskAnswer& a)
{
    return a.isYes() ? "yes" : a.isNo() ? "no" : "cannot tell";
}

} // namespace

TEST_F(FileLooks, ALookAnswersYesNoOrCannotTell)
{
    Touch("pic.png");
    ASSERT_TRUE(QFile::link(At("pic.png"), At("link.png")));
    ASSERT_TRUE(QFile::link(At("nowhere.png"), At("dangling.png")));
    struct Case {
        const char* what;
        QString path;
        bool follow;
        const char* failing;   // a name whose look fails, or nullptr
        const char* want;
    } cases[] = {
        {"a file", At("pic.png"), false, nullptr, "yes"},
        {"no such name", At("gone.png"), false, nullptr, "no"},
        {"a folder on the way is a file", At("pic.png") + "/x.png", false, nullptr, "no"},
        {"a link looked at itself", At("dangling.png"), false, nullptr, "yes"},
        {"a link followed to nothing", At("dangling.png"), true, nullptr, "no"},
        {"a link followed to a file", At("link.png"), true, nullptr, "yes"},
        {"a name too long", At("pic.png").replace("pic.png", QString(300, QLatin1Char('p'))), false, nullptr,
         "cannot tell"},
        {"a look that fails", At("pic.png"), false, "pic.png", "cannot tell"},
        {"a look that fails at a missing name", At("gone.png"), false, "gone.png", "cannot tell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<iofaults::FailingLookup> fault;
        if (c.failing)
            fault.emplace(c.failing, iofaults::LOOK);
        struct stat st;
        const DiskAnswer a = LookAt(c.path, &st, c.follow);
        EXPECT_STREQ(AnswerText(a), c.want) << a.why.toStdString();
        if (a.unknown()) {
            EXPECT_TRUE(a.why.contains(c.path)) << a.why.toStdString();
        }
        if (!c.follow) {
            EXPECT_STREQ(AnswerText(NameThere(c.path)), c.want);
        }
    }
}

// A rename is what the folder shows afterwards: one that failed leaves the
// file where it was (No, with the cause), and one whose outcome cannot be
// seen is neither done nor not done.
TEST_F(FileLooks, ARenameIsProvenByWhatTheFolderShows)
{
    struct Case {
        const char* what;
        const char* from;   // made before the rename when it is "a.png"
        const char* to;
        bool toThere;       // a folder of that name stands at `to`
        const char* failing;
        const char* want;
        const char* left;   // the name the file is under afterwards
    } cases[] = {
        {"renamed", "a.png", "b.png", false, nullptr, "yes", "b.png"},
        {"into a missing folder", "a.png", "none/b.png", false, nullptr, "no", "a.png"},
        {"over a folder", "a.png", "b.png", true, nullptr, "cannot tell", "a.png"},
        {"from nothing", "gone.png", "b.png", false, nullptr, "cannot tell", ""},
        {"failed, and the look fails", "a.png", "none/b.png", false, "a.png", "cannot tell", "a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(tmp.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(tmp.path()));
        Touch("a.png");
        if (c.toThere) {
            ASSERT_TRUE(QDir().mkpath(At(c.to)));
            Touch((std::string(c.to) + "/inside.png").c_str());
        }
        std::optional<iofaults::FailingLookup> fault;
        if (c.failing)
            fault.emplace(c.failing, iofaults::LOOK);
        const DiskAnswer a = RenameProven(At(c.from), At(c.to));
        fault.reset();
        EXPECT_STREQ(AnswerText(a), c.want) << a.why.toStdString();
        if (a.isNo()) {
            EXPECT_FALSE(a.why.isEmpty());
        }
        if (*c.left) {
            EXPECT_TRUE(QFile::exists(At(c.left)));
        }
    }
}

// With the caller's own proof, that proof decides even after a rename that
// answered done: "it is still there" when it shows the rename did not land.
TEST_F(FileLooks, TheCallersProofDecidesWhateverTheRenameAnswered)
{
    Touch("a.png");
    int asked = 0;
    const DiskAnswer a = RenameProven(At("a.png"), At("b.png"), [&] {
        ++asked;
        return DiskAnswer::no();
    });
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(a.isNo());
    EXPECT_EQ(a.why, QStringLiteral("it is still there"));
    EXPECT_TRUE(QFile::exists(At("b.png")));
}

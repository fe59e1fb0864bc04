// The hostile inputs through the window's File > Open on the scripted desktop: each ends in one
// message box, or the file shown, never a crash or a hang.
#include <QFile>

#include <gtest/gtest.h>

#include "robust/hostile_cases.h"
#include "robust/robust_support.h"
#include "window_fixture.h"

namespace tarvolin::robust {
namespace {

namespace fs = std::filesystem;

class HostileOpen : public ui::test::WindowTest,
                    public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileOpen, OpenCommand) {
    const HostileCase& c = GetParam();
    if (c.asNobody && isRoot()) {
        GTEST_SKIP() << "root reads every file; the command line table runs this case as nobody";
    }
    const fs::path input = c.make(dir.path());
    // The name as the open dialog hands it over.
    open(QFile::decodeName(QByteArray::fromStdString(input.native())));
    EXPECT_EQ(desktop.unexpectedDialogs, 0);

    const bool opened = window->openFile().isOpen();
    if (!c.qtCanName) {
        // The decoded name is another (missing) file: refused like any file that is not there.
        EXPECT_FALSE(opened);
        EXPECT_EQ(desktop.messages.size(), 1u);
        return;
    }
    if (c.expect == Expect::works || (c.expect == Expect::eitherWay && opened)) {
        EXPECT_TRUE(desktop.messages.empty());
        EXPECT_EQ(window->openFile().path, input);
        EXPECT_EQ(textOf("currentfiletext").toStdString(), input.filename().string());
        return;
    }
    EXPECT_FALSE(opened);
    ASSERT_EQ(desktop.messages.size(), 1u);
    const ui::test::ShownMessage& m = desktop.messages.front();
    EXPECT_EQ(m.title, "Rodorir Udirar: File Error");
    EXPECT_EQ(m.icon, ui::MessageIcon::Error);
    if (c.asNobody) {
        EXPECT_TRUE(m.text.contains(QString::fromUtf8(c.message))) << m.text.toStdString();
    } else {
        EXPECT_EQ(m.text, "Not An MPEG File");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileOpen, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvolin::robust

// "Split at Silences..." and "Split by CUE Sheet...": the dialog of the sections, their cut
// points on the overview while it is open, and one save of them all on the worker thread.
#include <QAction>
#include <QCheckBox>

#include "edit/id3v2_tags.h"
#include "edit/messages.h"
#include "ui/job_control.h"
#include "ui/levels_overview.h"
#include "ui/main_window.h"
#include "ui/split_points_dialog.h"
#include "ui/tag_panel.h"

namespace tarvolin::ui {

// bySheet picks CUE mode, otherwise silence mode. The tag choice is taken here and captured by the
// accepted handler, so panel edits made while the dialog is open do not reach the save.
void MainWindow::splitAtPoints(bool bySheet) {
    if (isRunning()) {
        return;
    }
    if (!openFile_.isOpen()) {
        prompter_.show(edit::messages::noOpenMp3);
        return;
    }
    const edit::TagChoice tag = tagChoice();
    auto* dialog = new SplitPointsDialog(
        bySheet ? SplitPointsDialog::Mode::cue : SplitPointsDialog::Mode::silence,
        {.record = openFile_, .frames = overviewFrames(), .texts = edit::allTexts(tag.fields)},
        desktop_, this);
    // The dialog deletes itself when closed. The accepted handler still reads dialog->sections()
    // through the captured pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    LevelsOverview* overview = tools_->overview;
    connect(dialog, &SplitPointsDialog::sectionsFound, overview,
            [this, overview](const std::vector<edit::Section>& sections) {
                // While the dialog is open, each sectionsFound replaces the tool's marks with
                // fixed section marks. finished then restores the shown tool's marks.
                overview->setMarks(sectionMarks(sections, overviewFrames()));
            });
    connect(dialog, &QDialog::finished, this, &MainWindow::updateOverviewMarks);
    connect(dialog, &QDialog::accepted, this, [this, dialog, tag] {
        // ID3v2 is always asked for here. ID3v1 follows the panel's include-tag choice.
        edit::Job job = edit::SectionsJob{.input = openFile_,
                                          .sections = dialog->sections(),
                                          .id3v1 = tag.includeTag,
                                          .id3v2 = true,
                                          .keepInputTag = tag.id3v2.keep};
        edit::attachAnalysis(job, openAnalysis_);
        jobs_->start(std::move(job), [this](const edit::RunResult& result) {
            saveEnded(result, {.tool = Tool::split});
        });
    });
    dialog->open();
}

}  // namespace tarvolin::ui

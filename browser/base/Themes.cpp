/*
 * Sets the command bars' look from basExplorer's ActualStyle. ApplyStyle first turns a custom-skin
 * number into Blue when no skin file is set, then switches the bars between the native and the
 * themed frame. ApplyThemeImages loads the Black or Aqua style file, or none for Blue, as a global
 * resource file. Both read the style files' folder through StylesFolder, which a test can point
 * elsewhere.
 */
#include "browser/base/Themes.h"

#include "browser/base/BrowserSettings.h"
#include "browser/base/basExplorer.h"

#include "common/basic/ResourcePath.h"
#include "common/commandbars/CommandBars.h"

namespace browser {
namespace {

QString &stylesFolderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QString StylesFolder()
{
    const QString &folder = stylesFolderOverride();
    // An empty override falls back to "Styles", so SetStylesFolder(QString()) restores the
    // default.
    return folder.isEmpty() ? basic::ResourcePath(QStringLiteral("Styles")) : folder;
}

void SetStylesFolder(const QString &folder)
{
    stylesFolderOverride() = folder;
}

void ApplyStyle(commandbars::CommandBars *bars, QWidget *)
{
    using namespace basExplorer;
    const QString customStyle = BrowserSettings::CustomStyle.read();
    // ActualStyle is changed in place before the null check, so a window without bars still
    // corrects it: an empty setting with ActualStyle 4 leaves 1, and the themed branch below is
    // taken.
    if (customStyle.isEmpty() && ActualStyle == ThemeCustomSkin)
        ActualStyle = ThemeBlue;
    // A custom skin file (".ini" descriptions name a folder and a file) would go to a skin framework;
    // no window of this program carries one, so the setting only keeps ActualStyle 4 alive.
    if (!bars)
        return;
    if (ActualStyle == ThemeCustomSkin) {
        bars->EnableOffice2007Frame(false);
        bars->SetVisualTheme(commandbars::xtpThemeNativeWinXP);
    } else {
        bars->EnableOffice2007Frame(true);
        bars->SetVisualTheme(commandbars::xtpThemeOffice2007);
    }
    bars->RecalcLayout();
}

void ApplyThemeImages(commandbars::CommandBars *bars)
{
    using namespace basExplorer;
    if (!bars)
        return;
    bars->SetLargeIcons(false);
    QString resourceFile;
    // For 1 or lower, resourceFile stays empty and the global file is cleared; for 4 and above,
    // only the small-icon change above has happened.
    if (ActualStyle == ThemeBlack)
        resourceFile = StylesFolder() + QStringLiteral("/Office2007Black.qss");
    else if (ActualStyle == ThemeAqua)
        resourceFile = StylesFolder() + QStringLiteral("/Office2007Aqua.qss");
    else if (ActualStyle > ThemeAqua)
        return;
    bars->EnableOffice2007Frame(true);
    bars->SetVisualTheme(commandbars::xtpThemeOffice2007);
    // The resource file is set on the class, not on these bars, so it reaches beyond them.
    commandbars::CommandBars::SetGlobalResourceFile(resourceFile);
    bars->RefreshMetrics();
    bars->RecalcLayout();
}

} // namespace browser

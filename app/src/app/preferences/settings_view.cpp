/*
 * The settings window's sections and their bindings (settings_view.h).
 */
#include "app/preferences/settings_view.h"

#include "app/model/configuration_state.h"
#include "app/ui/text_styles.h"
#include "app/updates/app_updates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// The platform's caption size against its body text: 10 to 13.
constexpr double captionScale = 10.0 / 13.0;

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * captionScale);
    else
        font.setPixelSize(std::max(1, int(font.pixelSize() * captionScale + 0.5)));
    label->setFont(font);
    makeSecondary(label);
    return label;
}

QFormLayout *section(QVBoxLayout *form, const QString &title)
{
    auto *box = new QGroupBox(title);
    auto *rows = new QFormLayout(box);
    rows->setRowWrapPolicy(QFormLayout::DontWrapRows);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addWidget(box);
    return rows;
}

} // namespace

SettingsView::SettingsView(ConfigurationState &model, AppUpdates &updates, QWidget *parent)
    : QWidget(parent), model_(model), updates_(updates)
{
    auto *form = new QVBoxLayout(this);

    QFormLayout *terminal = section(form, QStringLiteral("Terminal"));
    fontSize_ = new QComboBox;
    for (const int size : fontSizes)
        fontSize_->addItem(QStringLiteral("%1 pt").arg(size));
    terminal->addRow(QStringLiteral("Default font size"), fontSize_);
    terminal->addRow(caption(QStringLiteral(
        "Applies immediately to terminals without a saved session font. Choose a session font in "
        "Configuration → Window → Appearance.")));
    optionAsMeta_ = new QCheckBox(QStringLiteral("Use Alt as Meta"));
    terminal->addRow(optionAsMeta_);
    terminal->addRow(caption(QStringLiteral(
        "Turn off Alt as Meta to type accented characters with Alt. Super-C and Super-V always "
        "use this computer's clipboard.")));

    if (updates_.isConfigured()) {
        QFormLayout *updatesRows = section(form, QStringLiteral("Updates"));
        automaticChecks_ = new QCheckBox(QStringLiteral("Automatically check for updates"));
        automaticChecks_->setEnabled(updates_.controller() != nullptr);
        updatesRows->addRow(automaticChecks_);
        updatesRows->addRow(
            caption(QStringLiteral("Installing an update restarts Kestrune and closes active sessions.")));
        connect(automaticChecks_, &QCheckBox::clicked, this,
                [this](bool on) { updates_.setAutomaticallyChecks(on); });
        connect(&updates_, &AppUpdates::automaticallyChecksChanged, this, &SettingsView::showAutomaticChecks);
        showAutomaticChecks();
    }

    QFormLayout *prototype = section(form, QStringLiteral("Prototype"));
    auto *engine = new QLabel(QStringLiteral("Morva " KESTRUNE_VERSION));
    engine->setTextFormat(Qt::PlainText);
    prototype->addRow(QStringLiteral("Engine"), engine);
    prototype->addRow(caption(QStringLiteral(
        "Scrollback, colours, cursor and terminal behavior are saved per session in Configuration.")));
    prototype->addRow(caption(QStringLiteral(
        "Connections are stored on this computer. Authentication and host-key decisions appear in "
        "the terminal.")));

    // Only the user's own choices write: refreshing from the model never does.
    connect(fontSize_, &QComboBox::activated, this,
            [this](int index) { model_.setFontSize(fontSizes.at(std::size_t(index))); });
    connect(optionAsMeta_, &QCheckBox::clicked, this, [this](bool on) { model_.setOptionAsMeta(on); });
    connect(&model_, &ConfigurationState::fontSizeChanged, this, &SettingsView::showFontSize);
    connect(&model_, &ConfigurationState::optionAsMetaChanged, this, &SettingsView::showOptionAsMeta);
    showFontSize();
    showOptionAsMeta();

    // As wide as the platform's form, as tall as its content once the captions wrap.
    setFixedWidth(formWidth);
    setFixedHeight(form->heightForWidth(formWidth));
}

void SettingsView::showFontSize()
{
    const QSignalBlocker quiet(fontSize_);
    // A stored size that is not an entry (any of 10-28 is kept) marks none of them.
    const auto entry = std::find(fontSizes.begin(), fontSizes.end(), model_.fontSize());
    fontSize_->setCurrentIndex(entry == fontSizes.end() ? -1 : int(entry - fontSizes.begin()));
}

void SettingsView::showOptionAsMeta()
{
    const QSignalBlocker quiet(optionAsMeta_);
    optionAsMeta_->setChecked(model_.optionAsMeta());
}

void SettingsView::showAutomaticChecks()
{
    const QSignalBlocker quiet(automaticChecks_);
    automaticChecks_->setChecked(updates_.automaticallyChecks());
}

} // namespace app

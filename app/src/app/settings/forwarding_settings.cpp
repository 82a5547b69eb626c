/*
 * The forwarding page: the rule list, the one-rule editor over a rule of the page's own, and
 * the checked Add, Update and Remove.
 */
#include "app/settings/forwarding_settings.h"

#include "app/settings/applicable_settings.h"
#include "app/settings/choice_picker.h"
#include "app/settings/commit_editing.h"
#include "app/settings/option_number.h"
#include "app/settings/option_text_field.h"

#include "kit/base/profile_error.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

namespace app {

namespace {

using Rule = kit::PortForwarding;

QPushButton *button(const QString &text)
{
    auto *b = new QPushButton(text);
    b->setAutoDefault(false);
    return b;
}

} // namespace

ForwardingSettings::ForwardingSettings(const Binding<kit::ConnectionOptions> &options,
                                       kit::ConnectionKind kind, QWidget *parent)
    : SettingsPage(parent), options_(options), edited_(Binding<Rule>::held(Rule()))
{
    const bool ssh = applies(kind, ConnectionSetting::ssh);
    addRuleList();
    addRuleEditor();
    for (QWidget *group : {rules_->parentWidget(), editor_})
        group->setEnabled(ssh);
    showRules();
    connect(this, &SettingsPage::refreshed, this, &ForwardingSettings::showRules);
    selfProbed(this, "forwarding");
}

void ForwardingSettings::addRuleList()
{
    QFormLayout *list = addGroup(QStringLiteral("Port forwardings"));
    rules_ = new QListWidget;
    rules_->setAccessibleName(QStringLiteral("Port forwardings"));
    rules_->setSelectionMode(QAbstractItemView::SingleSelection);
    rules_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->addRow(rules_);
    remove_ = button(QStringLiteral("Remove"));
    list->addRow(remove_);
    connect(rules_, &QListWidget::itemSelectionChanged, this, &ForwardingSettings::editSelected);
    connect(remove_, &QPushButton::clicked, this, &ForwardingSettings::remove);
}

void ForwardingSettings::addRuleEditor()
{
    QFormLayout *rule = addGroup(QStringLiteral("Forwarding rule"));
    editor_ = rule->parentWidget();
    auto *kind = new EnumPicker<kit::ForwardingKind>(edited_.field(&Rule::kind));
    addLabelledRow(rule, QStringLiteral("Kind"), kind);
    addLabelledRow(rule, QStringLiteral("Listen on"),
                   new EnumPicker<kit::ForwardingBind>(edited_.field(&Rule::bind)));
    rule->addRow(new OptionNumber(QStringLiteral("Source port"), edited_.field(&Rule::sourcePort)));
    auto *host = new OptionTextField(edited_.field(&Rule::destinationHost));
    addLabelledRow(rule, QStringLiteral("Destination host"), host);
    auto *port = new OptionNumber(QStringLiteral("Destination port"), edited_.field(&Rule::destinationPort));
    rule->addRow(port);
    destination_ = {host, port};

    auto *add = button(QStringLiteral("Add"));
    update_ = button(QStringLiteral("Update"));
    auto *actions = new QHBoxLayout;
    actions->addWidget(add);
    actions->addWidget(update_);
    actions->addStretch(1);
    rule->addRow(actions);
    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("forwarding-error"));
    error_->setWordWrap(true);
    error_->setTextFormat(Qt::PlainText);
    rule->addRow(error_);

    // A dynamic rule has no destination; its fields keep their values but are not used.
    const auto followKind = [this] {
        const bool dynamic = edited_.get().kind == kit::ForwardingKind::dynamic;
        for (QWidget *field : destination_)
            field->setEnabled(!dynamic);
    };
    followKind();
    connect(kind, &QComboBox::currentIndexChanged, this, followKind);
    connect(this, &SettingsPage::refreshed, this, followKind);
    connect(add, &QPushButton::clicked, this, &ForwardingSettings::add);
    connect(update_, &QPushButton::clicked, this, &ForwardingSettings::update);
}

void ForwardingSettings::showRules()
{
    std::vector<Rule> rules = options_.get().forwardings;
    if (rules != shown_ || rules_->count() == 0) {
        const std::optional<std::size_t> selected = selectedRule();
        const std::optional<kit::Uuid> keep = selected ? std::optional(shown_[*selected].id) : std::nullopt;
        const QSignalBlocker filling(rules_);
        rules_->clear();
        for (const Rule &rule : rules) {
            rules_->addItem(QString::fromStdString(rule.summary()));
            if (keep && rule.id == *keep)
                rules_->item(rules_->count() - 1)->setSelected(true);
        }
        if (rules.empty()) { // a line of text, not a rule: it cannot be selected
            rules_->addItem(QStringLiteral("No port forwardings configured."));
            rules_->item(0)->setFlags(Qt::NoItemFlags);
        }
        shown_ = std::move(rules);
    }
    const bool chosen = selectedRule().has_value();
    update_->setEnabled(chosen);
    remove_->setEnabled(chosen);
}

std::optional<std::size_t> ForwardingSettings::selectedRule() const
{
    const QList<QListWidgetItem *> selected = rules_->selectedItems();
    if (selected.isEmpty() || shown_.empty())
        return std::nullopt;
    return std::size_t(rules_->row(selected.front()));
}

void ForwardingSettings::editSelected()
{
    if (const std::optional<std::size_t> selected = selectedRule()) {
        edited_.set(shown_[*selected]);
        refresh();
    } else {
        showRules();
    }
}

void ForwardingSettings::add()
{
    commitFocusedEditor(this);
    Rule rule = edited_.get();
    rule.id = kit::Uuid::random();
    std::vector<Rule> rules = shown_;
    rules.push_back(rule);
    store(std::move(rules), rule);
}

void ForwardingSettings::update()
{
    commitFocusedEditor(this);
    const std::optional<std::size_t> selected = selectedRule();
    if (!selected)
        return;
    std::vector<Rule> rules = shown_;
    Rule rule = edited_.get();
    rule.id = rules[*selected].id;
    rules[*selected] = rule;
    store(std::move(rules), rule);
}

void ForwardingSettings::remove()
{
    const std::optional<std::size_t> selected = selectedRule();
    if (!selected)
        return;
    std::vector<Rule> rules = shown_;
    rules.erase(rules.begin() + std::ptrdiff_t(*selected));
    rules_->clearSelection();
    kit::ConnectionOptions options = options_.get();
    options.forwardings = std::move(rules);
    options_.set(options);
    error_->clear();
    showRules();
}

void ForwardingSettings::store(std::vector<Rule> rules, const Rule &edited)
{
    kit::ConnectionOptions candidate = options_.get();
    candidate.forwardings = std::move(rules);
    try {
        edited.validate();
        candidate.validate();
    } catch (const kit::ProfileError &refusal) {
        error_->setText(QString::fromStdString(refusal.message()));
        return;
    }
    error_->clear();
    options_.set(candidate);
    showRules();
}

} // namespace app

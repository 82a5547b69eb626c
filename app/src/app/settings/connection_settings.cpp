/*
 * The groups of the four "Connection" categories over the connection record.
 */
#include "app/settings/connection_settings.h"

#include "app/settings/applicable_settings.h"
#include "app/settings/choice_picker.h"
#include "app/settings/option_check_box.h"
#include "app/settings/option_number.h"
#include "app/settings/option_text_field.h"

namespace app {

namespace {

using Options = kit::ConnectionOptions;
using S = ConnectionSetting;

} // namespace

ConnectionSettings::ConnectionSettings(const Binding<Options> &options, kit::ConnectionKind kind,
                                       const std::string &category, QWidget *parent)
    : SettingsPage(parent)
{
    if (category == "Connection")
        addNetworkGroups(options, kind);
    else if (category == "Connection/SSH")
        addSSHGroup(options, kind);
    else if (category == "Connection/SSH/Auth")
        addAgentGroup(options, kind);
    else if (category == "Connection/SSH/TTY")
        addTerminalGroup(options, kind);
    selfProbed(this, "connection-options");
}

void ConnectionSettings::addNetworkGroups(const Binding<Options> &options, kit::ConnectionKind kind)
{
    // The keepalive field comes first: it is the page's first text field.
    addGroup(QStringLiteral("Keepalives"), applies(kind, S::keepalive))
        ->addRow(new OptionalIntField(QStringLiteral("Seconds between keepalives"),
                                      options.field(&Options::keepaliveSeconds)));

    QFormLayout *tcp = addGroup(QStringLiteral("TCP"), applies(kind, S::tcpOptions));
    addLabelledRow(tcp, QStringLiteral("TCP no-delay"),
                   new TriStatePicker(options.field(&Options::tcpNoDelay)));
    addLabelledRow(tcp, QStringLiteral("TCP keepalives"),
                   new TriStatePicker(options.field(&Options::tcpKeepalives)));

    QFormLayout *ip = addGroup(QStringLiteral("Internet protocol"), applies(kind, S::addressFamily));
    addLabelledRow(ip, QStringLiteral("Address family"),
                   new EnumPicker<kit::AddressFamily>(options.field(&Options::addressFamily)));
}

void ConnectionSettings::addSSHGroup(const Binding<Options> &options, kit::ConnectionKind kind)
{
    QFormLayout *ssh = addGroup(QStringLiteral("SSH"), applies(kind, S::ssh));
    addLabelledRow(ssh, QStringLiteral("Compression"),
                   new TriStatePicker(options.field(&Options::compression)));
    addLabelledRow(ssh, QStringLiteral("Session"),
                   new EnumPicker<kit::SSHSessionMode>(
                       valueOr(options.field(&Options::sshSessionMode), kit::SSHSessionMode::shell)));
    addLabelledRow(ssh, QStringLiteral("Remote command"),
                   new OptionalTextField(options.field(&Options::remoteCommand)));
}

void ConnectionSettings::addAgentGroup(const Binding<Options> &options, kit::ConnectionKind kind)
{
    QFormLayout *agent = addGroup(QStringLiteral("SSH agent"), applies(kind, S::ssh));
    addLabelledRow(agent, QStringLiteral("Agent authentication"),
                   new EnumPicker<kit::AgentAuthentication>(options.field(&Options::agentAuthentication)));
    addLabelledRow(agent, QStringLiteral("Agent forwarding"),
                   new TriStatePicker(options.field(&Options::agentForwarding)));
    addLabelledRow(agent, QStringLiteral("Agent"),
                   new EnumPicker<kit::AgentSource>(
                       valueOr(options.field(&Options::agentSource), kit::AgentSource::environment)));
}

void ConnectionSettings::addTerminalGroup(const Binding<Options> &options, kit::ConnectionKind kind)
{
    addGroup(QStringLiteral("Remote terminal"), applies(kind, S::ssh))
        ->addRow(new OptionCheckBox(QStringLiteral("Allocate a pseudo-terminal"),
                                    options.field(&Options::allocatePTY)));
}

} // namespace app

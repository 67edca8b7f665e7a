#pragma once
// The uninstaller's decisions before anything is removed: is the client running, is the description readable, is the
// product installed, does the user confirm, and is the client still not running once the user has answered.

#include <QMetaType>
#include <QString>

#include <functional>

class AppConfig;

namespace appinstaller {

class StartUpCheck final
{
    Q_GADGET

public:
    StartUpCheck() = delete;

    // Why the uninstaller ends before removing anything (with exit code -1); NoRefusal: the removal may start.
    enum Refusal {
        NoRefusal = 0,
        HostRunning, // the client program runs, before the question or once it was answered
        NotInstalled, // no registration for the description's GUID
        DescriptionUnreadable, // the description beside the uninstaller is there but cannot be read
        Declined, // the user did not confirm
    };
    Q_ENUM(Refusal)

    // What the decisions ask the system and the user; tests pass fakes.
    struct Probes
    {
        std::function<bool(const QString &programName)> isRunning;
        std::function<bool()> isInstalled;
        // Asks the user; true when confirmed.
        std::function<bool()> userConfirms;
    };

    // The probes of this machine: isProcessRunning and the registration of the description's GUID. The question
    // is the caller's (it is a dialog).
    static Probes systemProbes(const AppConfig &config, std::function<bool()> userConfirms);

    // In this order: the client runs (the other checks are not made); the description is unreadable; the product is
    // not installed; the user declines; the client was started while the question was open.
    static Refusal decide(const AppConfig &config, const Probes &probes);
};

} // namespace appinstaller

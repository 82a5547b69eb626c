/*
 * ManagedAgentController: the one SSH Agent window over the application's ManagedAgent, with
 * its ManagedAgentView (managed_agent_view.h). The window's content is 640 x 752, not
 * resizable, centred when made, titled "SSH Agent — Kestrune", and only hidden when closed.
 * Closing denies a signature question on screen and ends its sheet, stops observing the
 * identities and empties the typed secrets; the agent keeps running with its keys. Minimising
 * stops the identity monitor and restoring starts it again.
 */
#pragma once

#include <QObject>
#include <QWidget>

#include <memory>

namespace app {

class ManagedAgent;
class ManagedAgentView;

class ManagedAgentController : public QObject {
    Q_OBJECT

public:
    static constexpr char windowTitle[] = "SSH Agent \u2014 Kestrune";

    explicit ManagedAgentController(ManagedAgent &model, QObject *parent = nullptr);
    ~ManagedAgentController() override;

    ManagedAgent &model() const { return model_; }
    QWidget &window() const { return *window_; }
    ManagedAgentView &view() const { return *view_; }

    // The window's own events call these; a server without a window manager may never
    // minimise, so tests call them directly too.
    void windowWillClose();
    void windowDidMiniaturize();
    void windowDidDeminiaturize();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ManagedAgent &model_;
    std::unique_ptr<QWidget> window_;
    ManagedAgentView *view_;
};

} // namespace app

import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell
import Velari.Advertising

// The window: the tabs with their modal screens and alerts, and the start-up advertisement.
ApplicationWindow {
    id: window
    width: 320
    height: 568
    visible: true
    title: "Velari"
    readonly property TabBarController tabs: Shell.tabBarController

    TabsView {
        anchors.fill: parent
        tabs: window.tabs
    }

    // The start-up advertisement, in its own window above this one.
    Loader {
        id: splash
        active: SplashPresenter.provider !== null
        function present() {
            if (active)
                setSource("qrc:/Velari/Advertising/SplashWindow.qml",
                          { provider: SplashPresenter.provider, transientParent: window })
        }
        onActiveChanged: present()
        // A splash shown during the launch is there before this window.
        Component.onCompleted: present()
    }
}

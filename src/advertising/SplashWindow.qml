import QtQuick
import QtQuick.Window
import Velari.Advertising

// The start-up advertisement's own window, above everything; it takes no touches while fading.
Window {
    id: window
    objectName: "splashWindow"
    required property VELSplashProvider provider
    width: 320
    height: 568
    visible: provider.windowShown
    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"

    Item {
        anchors.fill: parent
        enabled: !window.provider.fading
        opacity: window.provider.fading ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: window.provider.fadeDuration } }
        Loader {
            anchors.fill: parent
            Component.onCompleted: setSource(window.provider.controller.viewSource,
                                             { controller: window.provider.controller })
        }
    }
}

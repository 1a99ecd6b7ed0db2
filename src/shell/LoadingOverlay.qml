import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell

// The loading overlay with its success and error states: an opaque panel, so that nothing under
// it (a button, the empty-list picture) shows through its text.
Item {
    required property EVBaseViewController controller
    visible: controller.overlayState !== EVBaseViewController.Hidden
    Rectangle {
        objectName: "overlayPanel"
        anchors.centerIn: parent
        width: 160
        // Grows with a long message.
        height: Math.max(120, message.y + message.height + 14)
        radius: 10
        color: Theme.color("ColorGray_51_Key")
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12
            // The size of the system's large white spinner, above the message; light on the panel.
            width: 37
            height: 37
            padding: 0
            palette.dark: Theme.color("ColorWhiteKey")
            running: controller.overlayState === EVBaseViewController.Loading
            visible: running
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12
            visible: controller.overlayState !== EVBaseViewController.Loading
            text: controller.overlayState === EVBaseViewController.Success ? "✓" : "!"
            color: Theme.color("ColorWhiteKey")
            font.pixelSize: 40
        }
        Text {
            id: message
            textFormat: Text.PlainText
            y: 68
            width: parent.width - 16
            x: 8
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: controller.overlayText
            color: Theme.color("ColorWhiteKey")
            font.pixelSize: 14
        }
    }
}

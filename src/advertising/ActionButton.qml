import QtQuick
import Velari.Advertising

// The advertisement's action button: its title on the stretched link picture.
BorderImage {
    id: button
    required property VELADSplashViewController controller
    x: controller.actionButtonFrame.x
    y: controller.actionButtonFrame.y
    width: controller.actionButtonFrame.width
    height: controller.actionButtonFrame.height
    visible: controller.actionButtonVisible
    source: "qrc:/Velari/Advertising/ADStandardResourse.bundle/ad_spash_link.svg"
    border { left: 5; right: 15 }
    Text {
        textFormat: Text.PlainText
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 16
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: button.controller.actionButtonTitle
        color: touch.pressed ? "grey" : "white"
        font.pixelSize: 14
        font.bold: true
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 8
        maximumLineCount: 1
    }
    MouseArea {
        id: touch
        anchors.fill: parent
        onClicked: button.controller.actionTapped()
    }
}

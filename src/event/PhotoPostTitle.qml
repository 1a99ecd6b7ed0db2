import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell
import Velari.Event

// The upload screen's title, or the upload's progress while it runs.
Item {
    id: bar
    required property PhotoPostController controller

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        visible: !bar.controller.uploading
        text: bar.controller.title
        color: Theme.color("ColorWhiteKey")
        font: Theme.font("FontMostLargeBoldKey")
        style: Text.Sunken // the shadow a point above
        styleColor: Theme.color("ColorShadowKey")
    }
    ProgressBar {
        objectName: "uploadProgress"
        anchors.centerIn: parent
        width: 100; height: 10
        visible: bar.controller.uploading
        value: bar.controller.progress
    }
}

import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell
import Velari.Account

// The prefix every feedback starts with, the text field and its counter.
Rectangle {
    id: view
    required property FeedbackController controller
    color: Theme.color("ColorGray_243_Key")

    Text {
        objectName: "feedbackPrefix"
        textFormat: Text.PlainText
        x: 10; y: 5; width: 300; height: 34
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        text: view.controller.prefix
        color: Theme.color("ColorGray_170_Key")
        font: Theme.font("FontSmallKey")
    }
    Image {
        x: 8; y: 45; width: 304; height: 88
        source: "image://skin/ImageBGPostSmallKey"
        ScrollView {
            x: 2; y: 2; width: 300; height: 82
            clip: true
            TextArea {
                id: field
                objectName: "feedbackText"
                background: null
                wrapMode: TextEdit.Wrap
                font: Theme.font("FontNormalKey")
                text: view.controller.text
                onTextChanged: view.controller.text = text
                // The keyboard comes with the screen.
                focus: true
                Component.onCompleted: forceActiveFocus()
                Connections {
                    target: view.controller
                    function onViewVisibleChanged() {
                        if (view.controller.viewVisible)
                            field.forceActiveFocus()
                    }
                }
            }
        }
        Item {
            objectName: "counter"
            x: 270; y: 66; width: 30; height: 16
            visible: view.controller.counterVisible
            Rectangle {
                anchors.fill: parent
                radius: 2
                color: Theme.color("ColorGray_238_key")
            }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: view.controller.counterText
                color: view.controller.overLimit ? "red" : Theme.color("ColorGrey_102_key")
                font: Theme.font("FontSmallKey")
            }
        }
    }
}

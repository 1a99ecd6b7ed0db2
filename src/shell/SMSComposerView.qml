import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell

// A text message being written: the recipient on a line, the message below it.
Rectangle {
    id: view
    required property SMSComposerController controller
    color: Theme.color("ColorWhiteKey")

    ComposerField {
        id: header
        width: parent.width
        label: view.controller.recipientLabel
        fieldName: "recipient"
        text: view.controller.recipient
        onEdited: (text) => view.controller.recipient = text
    }
    ScrollView {
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        TextArea {
            objectName: "body"
            leftPadding: 10
            rightPadding: 10
            background: null
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            text: view.controller.body
            color: Theme.color("ColorGray_34_Key")
            font: Theme.font("FontNormalKey")
            onTextChanged: if (text !== view.controller.body) view.controller.body = text
        }
    }
}

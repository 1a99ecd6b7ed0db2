import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell

// A mail being written: the recipient and the subject on a line each, the body below them.
Rectangle {
    id: view
    required property MailComposerController controller
    color: Theme.color("ColorWhiteKey")

    Column {
        id: header
        width: parent.width
        ComposerField {
            label: view.controller.recipientLabel
            fieldName: "recipient"
            text: view.controller.recipient
            onEdited: (text) => view.controller.recipient = text
        }
        ComposerField {
            label: view.controller.subjectLabel
            fieldName: "subject"
            text: view.controller.subject
            onEdited: (text) => view.controller.subject = text
        }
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

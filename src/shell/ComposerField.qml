import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell

// One line of a composer's header: its label, the editable text and a rule below.
Item {
    id: row
    property string label
    property string text
    property string fieldName
    signal edited(string text)

    width: parent ? parent.width : 320
    height: 40
    Text {
        id: caption
        textFormat: Text.PlainText
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        color: Theme.color("ColorGray_170_Key")
        font: Theme.font("FontNormalKey")
    }
    TextField {
        objectName: row.fieldName
        anchors.left: caption.right
        anchors.leftMargin: 4
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        background: null
        padding: 0
        text: row.text
        color: Theme.color("ColorGray_34_Key")
        font: Theme.font("FontNormalKey")
        onTextEdited: row.edited(text)
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.color("ColorGray_238_key")
    }
}

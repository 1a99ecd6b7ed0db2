import QtQuick
import QtQuick.Controls.Basic
import Velari.Shell
import Velari.Storage
import Velari.Share

// An account row: the round avatar, the name (and identifier), the description, the chosen mark.
Item {
    id: row
    required property int index
    readonly property VELTableView table: ListView.view.table
    width: ListView.view.width
    height: table.heightForRow(index)

    UserListCell { id: cell }
    Component.onCompleted: table.prepareCell(cell, index)
    ListView.onReused: table.prepareCell(cell, index)

    VELImageView {
        x: 10; y: 10; width: 36; height: 36
        cornerRadius: 18
        placeholder: "image://skin/ImageHolderKey"
        imageUrl: cell.avatar
        Rectangle {
            anchors.fill: parent
            radius: 18
            color: "transparent"
            border.width: 2
            border.color: Theme.color("ColorGray_238_key")
        }
    }
    Row {
        x: 58; width: parent.width - 120
        y: cell.desc === "" ? (parent.height - nameText.height) / 2 : 10
        spacing: 3
        Text {
            id: nameText
            objectName: "screenName"
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            width: Math.min(implicitWidth, parent.width - uidText.implicitWidth - 3)
            text: cell.screenName
            color: Theme.color("ColorGray_51_Key")
            font: Theme.font("FontSmallKey")
        }
        Text {
            id: uidText
            visible: text !== ""
            textFormat: Text.PlainText
            text: cell.uidText
            color: Theme.color("ColorGrey_111_key")
            font: Theme.font("FontSmallKey")
        }
    }
    Text {
        objectName: "userDescription"
        visible: cell.desc !== ""
        x: 58; y: 30; width: parent.width - 120
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        text: cell.desc
        color: Theme.color("ColorGrey_111_key")
        font: Theme.font("FontSmallKey")
    }
    Image {
        objectName: "checkImage"
        visible: cell.hasCheckImage
        source: visible ? "image://skin/ImageCheckActivatedIconKey" : ""
        width: 22; height: 22
        fillMode: Image.PreserveAspectFit
        x: parent.width - 30 - width / 2
        y: 22 - height / 2
    }
    BorderImage {
        visible: cell.hasFollowButton
        x: parent.width - 70; y: 14; width: 60; height: 28
        source: visible ? "image://skin/ImageBGFollowButtonKey" : ""
        border { left: 6; right: 6; top: 6; bottom: 6 }
        Text {
            anchors.centerIn: parent
            visible: !cell.loading
            textFormat: Text.PlainText
            text: cell.followTitle
            color: Theme.color("ColorWhiteKey")
            font: Theme.font("FontNormalBoldKey")
        }
        BusyIndicator {
            anchors.centerIn: parent
            width: 20; height: 20
            running: cell.loading
            visible: running
        }
    }
    Image {
        anchors.bottom: parent.bottom
        width: parent.width
        source: "image://skin/ImageListSeparatorKey"
    }
    TapHandler {
        onTapped: row.table.selectRow(row.index)
    }
}

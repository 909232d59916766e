<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Save</name>
    <message>
        <source>Save</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <source>The title &quot;%1&quot; has %2 characters; a cell holds at most %3.</source>
        <translation>标题“%1”有 %2 个字符，而一个单元格最多只能容纳 %3 个字符。</translation>
    </message>
    <message>
        <source>Line %1: the record number &quot;%2&quot; does not read as a whole number.</source>
        <translation>第 %1 行：记录号“%2”不是整数。</translation>
    </message>
    <message>
        <source>Line %1: the height &quot;%2&quot; does not read as a number.</source>
        <translation>第 %1 行：高度“%2”不是数字。</translation>
    </message>
    <message>
        <source>Line %1: the distance &quot;%2&quot; does not read as a number.</source>
        <translation>第 %1 行：距离“%2”不是数字。</translation>
    </message>
    <message>
        <source>Line %1 is a record, but a worksheet has only %2 rows.</source>
        <translation>第 %1 行是一条记录，但工作表最多只有 %2 行。</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>There is nothing to save: the text is empty.</source>
        <translation>没有可保存的内容：文本为空。</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>Receiving… 1 line</source>
        <translation>正在接收… 1 行</translation>
    </message>
    <message>
        <source>Receiving… %1 lines</source>
        <translation>正在接收… %1 行</translation>
    </message>
    <message>
        <source>1 line received</source>
        <translation>接收完成：共 1 行</translation>
    </message>
    <message>
        <source>%1 lines received</source>
        <translation>接收完成：共 %1 行</translation>
    </message>
    <message>
        <source>Connection lost after 1 line</source>
        <translation>接收 1 行后连接中断</translation>
    </message>
    <message>
        <source>Connection lost after %1 lines</source>
        <translation>接收 %1 行后连接中断</translation>
    </message>
    <message>
        <source>Copied 1 line</source>
        <translation>已拷贝 1 行</translation>
    </message>
    <message>
        <source>Copied %1 lines</source>
        <translation>已拷贝 %1 行</translation>
    </message>
    <message>
        <source>Saved 1 record to %1</source>
        <translation>已将 1 条记录保存到 %1</translation>
    </message>
    <message>
        <source>Saved %1 records to %2</source>
        <translation>已将 %1 条记录保存到 %2</translation>
    </message>
    <message>
        <source>Not saved: %1</source>
        <translation>未保存：%1</translation>
    </message>
    <message>
        <source>Device not connected</source>
        <translation>设备未连接</translation>
    </message>
    <message>
        <source>Waiting for the instrument…</source>
        <translation>正在等待仪器应答…</translation>
    </message>
    <message>
        <source>No answer from the instrument — is it switched on and in its transfer menu?</source>
        <translation>仪器没有应答——请检查仪器是否已开机并处于数据传输菜单。</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>Read</source>
        <translation>读取记录</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>拷贝记录</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <source>The window could not be created. Data Manage ends.</source>
        <translation>无法创建窗口，数据管理将退出。</translation>
    </message>
</context>
</TS>
